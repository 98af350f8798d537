#include "os/Files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <stdexcept>

#include "os/SystemError.h"
#include "rtl/Classes.h"

namespace os {

namespace {

// The file name made absolute against the current folder, with "." and ".." resolved.
std::string FullName(const std::string& fileName) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(fileName, error);
  if (error) return fileName;
  return full.lexically_normal().string();
}

[[noreturn]] void RaiseOpenError(const std::string& fileName, int errorCode) {
  throw EFOpenError(
      Format("Cannot open file \"%s\". %s", {FullName(fileName), SystemErrorText(errorCode)}));
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool FileExists(const std::string& fileName) {
  struct stat status {};
  return stat(fileName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string ReadWholeFile(const std::string& fileName) {
  // Not blocking: a special file that would wait for a writer is refused below instead.
  Descriptor file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) RaiseOpenError(fileName, errno);
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) RaiseOpenError(fileName, errno);
  if (S_ISDIR(status.st_mode)) RaiseOpenError(fileName, EISDIR);
  // Only a regular file has a whole content to read; a device or a pipe has no end.
  if (!S_ISREG(status.st_mode)) RaiseOpenError(fileName, EINVAL);
  if (flock(file.Get(), LOCK_SH | LOCK_NB) != 0) RaiseOpenError(fileName, errno);

  std::string content;
  try {
    content.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
      ssize_t count = read(file.Get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) {
        throw EStreamError(
            Format("Cannot read file \"%s\". %s", {FullName(fileName), SystemErrorText(errno)}));
      }
      if (count == 0) break;
      content.append(buffer, static_cast<std::size_t>(count));
    }
  } catch (const std::bad_alloc&) {
    throw EStreamError(
        Format("Cannot read file \"%s\". %s", {FullName(fileName), SystemErrorText(ENOMEM)}));
  } catch (const std::length_error&) {
    throw EStreamError(
        Format("Cannot read file \"%s\". %s", {FullName(fileName), SystemErrorText(EFBIG)}));
  }
  return content;
}

NewFile::NewFile(const std::string& fileName) : fullName_(FullName(fileName)), handle_(-1) {
  // The file is truncated only once the exclusive lock is held, so that a reader holding its
  // shared lock never sees the content vanish under it.
  int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) Fail(errno);
  handle_ = fd;
  int error = 0;
  struct stat status {};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0) {
    error = errno;
  }
  if (error != 0) {
    close(fd);
    handle_ = -1;
    Fail(error);
  }
}

NewFile::~NewFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

void NewFile::Write(std::string_view bytes) {
  if (handle_ < 0) Fail(EBADF);
  int fd = static_cast<int>(handle_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail(errno);
    // A write that stores nothing and reports nothing has run out of room.
    if (count == 0) Fail(ENOSPC);
    done += static_cast<std::size_t>(count);
  }
}

void NewFile::Close() {
  if (handle_ < 0) return;
  int fd = static_cast<int>(handle_);
  handle_ = -1;
  // A file system may report a failed write only when the file is closed.
  if (close(fd) != 0 && errno != EINTR) Fail(errno);
}

void NewFile::Fail(int errorCode) const {
  throw EFCreateError(
      Format("Cannot create file \"%s\". %s", {fullName_, SystemErrorText(errorCode)}));
}

}  // namespace os
