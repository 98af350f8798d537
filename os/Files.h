// Files of the desktop: a whole file read while nobody writes it, and a file created and written.
//
// Sharing: on Windows a file is read with FILE_SHARE_READ, so the open fails while another
// program has it open for writing, and nobody can open it for writing while it is read; a file
// being written is held with no sharing at all. Linux has no mandatory share modes; the closest
// equivalent used here is an advisory lock (flock) on the open file: a reader takes a shared lock
// and a writer an exclusive one, both without waiting, and a lock that is refused fails the open
// like a sharing violation on Windows. Programs that do not lock are not kept out on Linux.
#pragma once

#include <string>
#include <string_view>

#include "os/FilesSystem.h"

namespace os {

// Whether a file of that name exists; a folder of that name does not count.
bool FileExists(const std::string& fileName);

// The whole content of a file, from its first byte to its last, read while other programs may
// read the file but not write it. A file that cannot be opened so (missing, a folder, held for
// writing, access denied) raises EFOpenError "Cannot open file "%s". %s" with the full path and
// the system's text; a read that fails afterwards raises EStreamError "Cannot read file "%s". %s".
std::string ReadWholeFile(const std::string& fileName);

// A file created for writing, replacing any file of that name, and held with no sharing until it
// is closed. Every failure raises EFCreateError "Cannot create file "%s". %s" with the full path
// and the system's text: a file that cannot be created, and also a write that stores fewer bytes
// than it was given (a full disk) or a close that reports a failed write, so that an incomplete
// file is never taken for a written one.
class NewFile {
 public:
  explicit NewFile(const std::string& fileName);
  ~NewFile();  // closes the file if Close was not called, without reporting a failure
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes all the bytes, in order, after those written before.
  void Write(std::string_view bytes);
  // Closes the file; further calls do nothing.
  void Close();

 private:
  [[noreturn]] void Fail(int errorCode) const;

  std::string fullName_;
  files_system::ScopedFile file_;
};

// Creates the file (replacing any file of that name), writes exactly the bytes of `content` and
// closes it, also when a write fails; raises as NewFile does.
void WriteWholeFile(const std::string& fileName, std::string_view content);

}  // namespace os
