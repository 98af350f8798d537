// The host program `hotsync`: the HotSync Manager and a registration tool of the stand-in Palm
// desktop. Each command works on the desktop in which the running host program is installed.
#pragma once

#include <cstdint>
#include <optional>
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

// What `ConfigureHandheld` writes into the configuration record of the handheld's news reader:
// the fields given (code page 1252); the others keep their values.
struct THandheldConfiguration {
  std::optional<std::string> Site;
  std::optional<std::string> User;
  std::optional<std::string> Password;
};

class THotSyncHost {
 public:
  // `out` receives what the commands report, `err` the warnings; texts of the desktop (code page
  // 1252) are written as the terminal shows them.
  THotSyncHost(std::ostream& out, std::ostream& err);

  // Lays out a desktop in `folder`: the host program and the six libraries copied from the
  // host's own folder, one user with a folder, and the registry value "HotSyncPath" naming the
  // host program in `folder`. The users and conduits of a desktop already there are kept.
  void Install(const std::string& folder);

  // Calls DllRegisterServer or DllUnregisterServer of the library; false when it answers a
  // failure, which is then explained when the library is registered already, or is not.
  bool Register(const std::string& library);
  bool Unregister(const std::string& library);

  // One HotSync against the handheld folder, which must exist unless `create`: every registered
  // conduit's OpenConduit, in priority order, with a progress callback; the HotSync log shows its
  // entries as they are written. False when a conduit could not be run or answered a failure.
  bool Sync(const std::string& handheldFolder, bool create);

  // Calls CfgConduit of the conduit registered for the creator; false when it answers a failure.
  bool Configure(const std::string& creator);

  // Prints the handheld's databases and their records; false when a file is not a database.
  bool Show(const std::string& handheldFolder);

  // Writes the fields given into the first record of the news reader's configuration database
  // "DBConfKvrnd" on the handheld, through the handheld simulator: the record holds the texts
  // Num, Dado, Versao, Site, Usuario and Senha, each ended by a zero byte. A handheld without the
  // database gets it (creator "KVRA", type "DATA", version 256) with that one record; the folder
  // must exist unless `create`. A first record of another form is refused and left as it is.
  void ConfigureHandheld(const std::string& handheldFolder,
                         const THandheldConfiguration& configuration, bool create);

  // Prints the HotSync log of the desktop in `desktopFolder`.
  void ShowLog(const std::string& desktopFolder);

 private:
  // The desktop of the host's own folder; raises when no desktop is installed there.
  TPalmDesktop InstalledDesktop() const;
  bool CallRegistrationExport(const std::string& library, const char* name);
  bool RunConduit(const TPalmDesktop& desktop, const TDesktopUser& user,
                  const TConduitEntry& conduit, const std::string& handheld);
  // Adds the entry to the desktop's HotSync log and shows it, as the stand-in log library does.
  void AddLogEntry(TPalmDesktop& desktop, const THotSyncLogEntry& entry);

  std::ostream& out_;
  std::ostream& err_;
};
