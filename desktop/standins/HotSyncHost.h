// The host program `hotsync`: the HotSync Manager and a registration tool of the stand-in Palm
// desktop. Each command works on the desktop in which the running host program is installed.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "desktop/standins/PalmDesktop.h"
#include "rtl/SysUtils.h"

// A command that cannot be carried out; its message says why.
class EHotSyncHostError : public Exception {
 public:
  using Exception::Exception;
  ~EHotSyncHostError() override;
};

// The registry key and value that name the HotSync program.
inline constexpr const char* kPilotDesktopCoreKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
inline constexpr const char* kHotSyncPathValue = "HotSyncPath";

// The user that `Install` lays out.
inline constexpr const char* kDesktopUserName = "Palm User";
inline constexpr const char* kDesktopUserDirectory = "PalmUser";

class THotSyncHost {
 public:
  // `out` receives what the commands report; texts of the desktop (code page 1252) are converted
  // for the terminal.
  explicit THotSyncHost(std::ostream& out);

  // Lays out a desktop in `folder`: the host program and the six libraries copied from the
  // host's own folder, one user with a folder, and the registry value "HotSyncPath" naming the
  // host program in `folder`. The users and conduits of a desktop already there are kept.
  void Install(const std::string& folder);

  // Calls DllRegisterServer or DllUnregisterServer of the library; false when it answers a
  // failure.
  bool Register(const std::string& library);
  bool Unregister(const std::string& library);

  // One HotSync against the handheld folder: every registered conduit's OpenConduit, in priority
  // order, with a progress callback; then prints the entries this HotSync added to the HotSync
  // log. False when a conduit could not be run or answered a failure.
  bool Sync(const std::string& handheldFolder);

  // Calls CfgConduit of the conduit registered for the creator; false when it answers a failure.
  bool Configure(const std::string& creator);

  // Prints the handheld's databases and their records; false when a file is not a database.
  bool Show(const std::string& handheldFolder);

 private:
  // The desktop of the host's own folder; raises when no desktop is installed there.
  TPalmDesktop InstalledDesktop() const;
  bool CallRegistrationExport(const std::string& library, const char* name);
  bool RunConduit(const TPalmDesktop& desktop, const TDesktopUser& user,
                  const TConduitEntry& conduit, const std::string& handheld);

  std::ostream& out_;
};

// A code page 1252 text as the terminal shows it: UTF-8 on the Linux twin, unchanged on Windows.
std::string TerminalText(const std::string& text);
