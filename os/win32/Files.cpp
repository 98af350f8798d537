#include "os/Files.h"

#include <windows.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "os/SystemError.h"
#include "rtl/Classes.h"

namespace os {

namespace {

// The file name made absolute as the system does it (current drive and folder, "." and "..").
std::string FullName(const std::string& fileName) {
  DWORD size = GetFullPathNameA(fileName.c_str(), 0, nullptr, nullptr);
  if (size == 0) return fileName;
  std::vector<char> buffer(size + 1, '\0');
  DWORD length = GetFullPathNameA(fileName.c_str(), size + 1, buffer.data(), nullptr);
  if (length == 0 || length > size) return fileName;
  return std::string(buffer.data(), length);
}

int LastError() {
  return static_cast<int>(GetLastError());
}

[[noreturn]] void RaiseOpenError(const std::string& fileName, int errorCode) {
  throw EFOpenError(
      Format("Cannot open file \"%s\". %s", {FullName(fileName), SystemErrorText(errorCode)}));
}

[[noreturn]] void RaiseReadError(const std::string& fileName, int errorCode) {
  throw EStreamError(
      Format("Cannot read file \"%s\". %s", {FullName(fileName), SystemErrorText(errorCode)}));
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

HANDLE AsHandle(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace

bool FileExists(const std::string& fileName) {
  DWORD attributes = GetFileAttributesA(fileName.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ReadWholeFile(const std::string& fileName) {
  Handle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) RaiseOpenError(fileName, LastError());

  std::string content;
  try {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) {
      content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[65536];
    for (;;) {
      DWORD count = 0;
      if (!ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) {
        RaiseReadError(fileName, LastError());
      }
      if (count == 0) break;
      content.append(buffer, count);
    }
  } catch (const std::bad_alloc&) {
    RaiseReadError(fileName, ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::length_error&) {
    RaiseReadError(fileName, ERROR_FILE_TOO_LARGE);
  }
  return content;
}

NewFile::NewFile(const std::string& fileName)
    : fullName_(FullName(fileName)),
      handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
  HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail(LastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

NewFile::~NewFile() {
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

void NewFile::Write(std::string_view bytes) {
  HANDLE file = AsHandle(handle_);
  if (file == INVALID_HANDLE_VALUE) Fail(ERROR_INVALID_HANDLE);
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t left = bytes.size() - done;
    DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    DWORD count = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &count, nullptr)) Fail(LastError());
    // A write that stores nothing and reports nothing has run out of room.
    if (count == 0) Fail(ERROR_DISK_FULL);
    done += count;
  }
}

void NewFile::Close() {
  HANDLE file = AsHandle(handle_);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
  if (!CloseHandle(file)) Fail(LastError());
}

void NewFile::Fail(int errorCode) const {
  throw EFCreateError(
      Format("Cannot create file \"%s\". %s", {fullName_, SystemErrorText(errorCode)}));
}

}  // namespace os
