/*
 * Wraps the Windows file calls behind an integer-like FileHandle. The calls that open, close, read
 * and write return 0 or the Windows error code, and fill their reference parameters only on
 * success. One read or write moves a single chunk at most, so the count it reports, not the size
 * asked for, tells how far the data got.
 */
#include "os/Files.h"

#include <windows.h>

#include <vector>

#include "os/FilesSystem.h"

namespace os {

bool FileExists(const std::string& fileName) {
  DWORD attributes = GetFileAttributesA(fileName.c_str());
  // A folder of that name does not count as a file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace os

namespace os::files_system {

namespace {

HANDLE AsHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);  // NOLINT(performance-no-int-to-ptr)
}

FileHandle AsFileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

int LastError() {
  return static_cast<int>(GetLastError());
}

// The most bytes one read or write is given.
DWORD Chunk(std::size_t size) {
  // The cap is 256 MiB; a plain cast of 0x100000000 to DWORD would give 0.
  return size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
}

}  // namespace

int CloseFile(FileHandle file) noexcept {
  return CloseHandle(AsHandle(file)) ? 0 : LastError();
}

std::string FullName(const std::string& fileName) {
  DWORD size = GetFullPathNameA(fileName.c_str(), 0, nullptr, nullptr);
  if (size == 0) return fileName;
  std::vector<char> buffer(size + 1, '\0');
  DWORD length = GetFullPathNameA(fileName.c_str(), size + 1, buffer.data(), nullptr);
  // On success the length excludes the terminator; a larger result means the path outgrew the
  // buffer between the two calls, and the name is returned as given.
  if (length == 0 || length > size) return fileName;
  return std::string(buffer.data(), length);
}

int OpenToRead(const std::string& fileName, FileHandle& file, std::uint64_t& size) {
  // Others may read the file meanwhile, but not open it for writing.
  HANDLE opened = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastError();
  LARGE_INTEGER length{};
  // A length that cannot be had is reported as 0, and the open still succeeds.
  size = GetFileSizeEx(opened, &length) && length.QuadPart > 0
             ? static_cast<std::uint64_t>(length.QuadPart)
             : 0;
  file = AsFileHandle(opened);
  return 0;
}

int ReadBytes(FileHandle file, char* buffer, std::size_t size, std::size_t& count) {
  DWORD read = 0;
  if (!::ReadFile(AsHandle(file), buffer, Chunk(size), &read, nullptr)) return LastError();
  // At the end of the file the read succeeds with a count of 0.
  count = read;
  return 0;
}

int CreateToWrite(const std::string& fileName, FileHandle& file) {
  // An existing file is emptied, and nobody else can open it until the handle is closed.
  HANDLE created = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) return LastError();
  file = AsFileHandle(created);
  return 0;
}

int WriteBytes(FileHandle file, const char* bytes, std::size_t size, std::size_t& count) {
  DWORD written = 0;
  if (!::WriteFile(AsHandle(file), bytes, Chunk(size), &written, nullptr)) return LastError();
  count = written;
  return 0;
}

int ErrorCode(FileFailure failure) noexcept {
  switch (failure) {
    case FileFailure::OutOfMemory:
      return ERROR_NOT_ENOUGH_MEMORY;
    case FileFailure::TooLarge:
      return ERROR_FILE_TOO_LARGE;
    case FileFailure::DiskFull:
      return ERROR_DISK_FULL;
    case FileFailure::NotOpen:
      break;
  }
  return ERROR_INVALID_HANDLE;
}

}  // namespace os::files_system
