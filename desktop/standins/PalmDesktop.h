// The state of a stand-in Palm desktop. It lives in files of the desktop folder, the folder into
// which the host program and the six libraries are installed:
//
//   Desktop.ini   [Core] Path=the core folder, in which the users' folders lie (the desktop
//                 folder itself when not set); [HotSyncApi] Refreshes=how often the HotSync
//                 Manager was asked to read the conduit entries again
//   Users.ini     one section per user, named by the user's ID: Name=, Directory= (the user's
//                 folder, relative to the core folder)
//   Conduits.ini  one section per conduit, named by its creator ID, in installation order:
//                 Type=, Name= (the conduit library's file), Title=, Directory= (the conduit's
//                 folder inside each user's folder), File=, Remote=, Priority=, Information=
//   HotSync.log   the HotSync log, one entry per line: ACTIVITY<TAB>TIME<TAB>TEXT, TIME as
//                 "YYYY-MM-DD HH:MM:SS" local time or empty when no time stamp was asked for;
//                 in TEXT a backslash is "\\", a tab "\t", a line feed "\n", a carriage return "\r"
//
// The .ini files are lines "[Section]" and "Key=Value"; values are code page 1252 bytes and hold
// no line breaks. Every file is written whole beside itself and then renamed over the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

// A state file that cannot be read or written, or a value it cannot hold.
class EPalmDesktopError : public Exception {
 public:
  using Exception::Exception;
  ~EPalmDesktopError() override;
};

struct TDesktopUser {
  std::uint32_t ID = 0;
  std::string Name;
  std::string Directory;

  bool operator==(const TDesktopUser&) const = default;
};

struct TConduitEntry {
  std::string Creator;
  std::int32_t Type = 0;
  std::string Name;  // the conduit library's full file name
  std::string Title;
  std::string Directory;
  std::string File;
  std::string Remote;
  std::int32_t Priority = 2;
  std::string Information;

  bool operator==(const TConduitEntry&) const = default;
};

struct THotSyncLogEntry {
  std::int32_t Activity = -1;
  std::string Time;  // empty: no time stamp
  std::string Text;

  bool operator==(const THotSyncLogEntry&) const = default;
};

class TPalmDesktop {
 public:
  // `folder` ends with a separator.
  explicit TPalmDesktop(std::string folder);

  const std::string& Folder() const noexcept { return folder_; }
  std::string FileName(const std::string& name) const { return folder_ + name; }
  // Whether a desktop has been laid out in the folder.
  bool Installed() const;

  std::string CorePath() const;
  void SetCorePath(const std::string& path);

  std::vector<TDesktopUser> Users() const;
  // Adds a user with the next free ID and creates the user's folder in the core folder.
  TDesktopUser AddUser(const std::string& name, const std::string& directory);
  // The user's folder: the core path, a separator, the user's directory.
  std::string UserFolder(const TDesktopUser& user) const;

  // In installation order.
  std::vector<TConduitEntry> Conduits() const;
  std::optional<TConduitEntry> FindConduit(const std::string& creator) const;
  // Replaces the entry of the same creator, or adds it at the end.
  void SaveConduit(const TConduitEntry& entry);
  // False when there was none.
  bool RemoveConduit(const std::string& creator);

  void AddLogEntry(const THotSyncLogEntry& entry);
  // The log's size in bytes: where the entries added from now on begin.
  std::uint64_t LogEnd() const;
  // The entries that begin at `offset` or later.
  std::vector<THotSyncLogEntry> LogEntries(std::uint64_t offset = 0) const;

  void RecordConduitInfoRefresh();
  std::int32_t ConduitInfoRefreshes() const;

 private:
  std::string folder_;
};

// The current local time as the HotSync log writes it.
std::string HotSyncLogTime();

// One entry of the HotSync log as a line of text (code page 1252): its time, blank when it has
// none; its kind ("text", "start" of a conduit's part of a HotSync, "end" of it, "failed" for an
// end after a failure, "activity N" for any other code); its text.
std::string HotSyncLogLine(const THotSyncLogEntry& entry);

// A creator ID as the Conduit Manager takes it: four characters from 32 to 127.
bool ValidCreatorID(const std::string& creator);
