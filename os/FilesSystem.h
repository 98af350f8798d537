// What each target's implementation of the files gives the common part (os/Files.cpp): the
// system's calls, each answering 0 or the system's error code (an errno value on the Linux twin,
// a GetLastError code on Windows). The common part raises the failures and writes their messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "os/ScopedHandle.h"

namespace os::files_system {

// An open file of the system, as a number; -1 holds none on both targets (a descriptor on the
// Linux twin, INVALID_HANDLE_VALUE on Windows).
using FileHandle = std::intptr_t;

// Closes a file; 0 or the code of the failure the system reports on closing it (a file system
// may report a failed write only then).
int CloseFile(FileHandle file) noexcept;

struct FileTraits {
  using Handle = FileHandle;
  static Handle Invalid() noexcept { return -1; }
  static bool Close(Handle file) noexcept { return CloseFile(file) == 0; }
};
using ScopedFile = ScopedHandle<FileTraits>;

// The file name made absolute as the system does it (the current folder, "." and ".."); the name
// as it stands when the system cannot tell.
std::string FullName(const std::string& fileName);

// Opens a whole file for reading while other programs may read it but not write it, and gives
// the size it has now (0 when the system cannot tell). A folder, or anything else that has no
// whole content to read, is refused.
int OpenToRead(const std::string& fileName, FileHandle& file, std::uint64_t& size);
// Reads up to `size` bytes; `count` 0 at the end of the file.
int ReadBytes(FileHandle file, char* buffer, std::size_t size, std::size_t& count);

// Creates a file for writing, replacing any file of that name, held with no sharing.
int CreateToWrite(const std::string& fileName, FileHandle& file);
// Writes up to `size` bytes; `count` tells how many were stored.
int WriteBytes(FileHandle file, const char* bytes, std::size_t size, std::size_t& count);

// The system's codes for the failures that the common part finds itself.
enum class FileFailure : std::uint8_t {
  OutOfMemory,  // the content does not fit into memory
  TooLarge,     // the content is longer than a text can hold
  DiskFull,     // a write stored nothing and reported nothing
  NotOpen,      // a write after the close
};
int ErrorCode(FileFailure failure) noexcept;

}  // namespace os::files_system
