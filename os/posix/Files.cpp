#include "os/Files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "os/FilesSystem.h"

namespace os {

bool FileExists(const std::string& fileName) {
  struct stat status {};
  return stat(fileName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace os

namespace os::files_system {

namespace {

int Fd(FileHandle file) {
  return static_cast<int>(file);
}

// A read or a write, run again when a signal interrupts it: 0 and the bytes it moved, or errno.
template <typename Call>
int Transfer(Call call, std::size_t& count) {
  for (;;) {
    ssize_t moved = call();
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return errno;
    count = static_cast<std::size_t>(moved);
    return 0;
  }
}

}  // namespace

int CloseFile(FileHandle file) noexcept {
  // A close interrupted by a signal has still released the descriptor: it is never retried.
  if (close(Fd(file)) != 0 && errno != EINTR) return errno;
  return 0;
}

std::string FullName(const std::string& fileName) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(fileName, error);
  if (error) return fileName;
  return full.lexically_normal().string();
}

int OpenToRead(const std::string& fileName, FileHandle& file, std::uint64_t& size) {
  // Not blocking: a special file that would wait for a writer is refused below instead.
  ScopedFile opened(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!opened.Valid()) return errno;
  struct stat status {};
  if (fstat(Fd(opened.Get()), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  // Only a regular file has a whole content to read; a device or a pipe has no end.
  if (!S_ISREG(status.st_mode)) return EINVAL;
  // Readers share the file; a writer holds it alone (see os/Files.h).
  if (flock(Fd(opened.Get()), LOCK_SH | LOCK_NB) != 0) return errno;
  size = static_cast<std::uint64_t>(status.st_size);
  file = opened.Release();
  return 0;
}

int ReadBytes(FileHandle file, char* buffer, std::size_t size, std::size_t& count) {
  return Transfer([&] { return read(Fd(file), buffer, size); }, count);
}

int CreateToWrite(const std::string& fileName, FileHandle& file) {
  // The file is truncated only once the exclusive lock is held, so that a reader holding its
  // shared lock never sees the content vanish under it.
  ScopedFile created(open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!created.Valid()) return errno;
  struct stat status {};
  if (flock(Fd(created.Get()), LOCK_EX | LOCK_NB) != 0 || fstat(Fd(created.Get()), &status) != 0) {
    return errno;
  }
  if (S_ISREG(status.st_mode) && ftruncate(Fd(created.Get()), 0) != 0) return errno;
  file = created.Release();
  return 0;
}

int WriteBytes(FileHandle file, const char* bytes, std::size_t size, std::size_t& count) {
  return Transfer([&] { return write(Fd(file), bytes, size); }, count);
}

int ErrorCode(FileFailure failure) noexcept {
  switch (failure) {
    case FileFailure::OutOfMemory:
      return ENOMEM;
    case FileFailure::TooLarge:
      return EFBIG;
    case FileFailure::DiskFull:
      return ENOSPC;
    case FileFailure::NotOpen:
      break;
  }
  return EBADF;
}

}  // namespace os::files_system
