// The files of the desktop on both targets: the system's calls answer error codes
// (os/FilesSystem.h), and the failures are raised here, each message written once.
#include "os/Files.h"

#include <new>
#include <stdexcept>

#include "os/SystemError.h"
#include "rtl/Classes.h"

namespace os {

namespace {

using files_system::ErrorCode;
using files_system::FileFailure;

// Makes the name absolute only now that the open has failed, so a successful read never asks for
// it.
[[noreturn]] void RaiseOpenError(const std::string& fileName, int errorCode) {
  throw EFOpenError(Format("Cannot open file \"%s\". %s",
                           {files_system::FullName(fileName), SystemErrorText(errorCode)}));
}

[[noreturn]] void RaiseReadError(const std::string& fileName, int errorCode) {
  throw EStreamError(Format("Cannot read file \"%s\". %s",
                            {files_system::FullName(fileName), SystemErrorText(errorCode)}));
}

}  // namespace

std::string ReadWholeFile(const std::string& fileName) {
  files_system::FileHandle handle = files_system::FileTraits::Invalid();
  std::uint64_t size = 0;
  if (int error = files_system::OpenToRead(fileName, handle, size); error != 0) {
    RaiseOpenError(fileName, error);
  }
  // Owns the handle from here on, so the file is closed on return and also when a read or an
  // allocation throws.
  files_system::ScopedFile file(handle);

  std::string content;
  try {
    // The size only saves reallocations. The loop below reads until a call gives 0 bytes, so a
    // file whose size is unknown (0) or has changed is still read to its end.
    content.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    for (;;) {
      std::size_t count = 0;
      if (int error = files_system::ReadBytes(file.Get(), buffer, sizeof buffer, count);
          error != 0) {
        RaiseReadError(fileName, error);
      }
      if (count == 0) break;
      content.append(buffer, count);
    }
  } catch (const std::bad_alloc&) {
    RaiseReadError(fileName, ErrorCode(FileFailure::OutOfMemory));
  } catch (const std::length_error&) {
    RaiseReadError(fileName, ErrorCode(FileFailure::TooLarge));
  }
  return content;
}

// The full path is fixed before the file is created, so later messages name the same file even if
// the current folder changes in between.
NewFile::NewFile(const std::string& fileName) : fullName_(files_system::FullName(fileName)) {
  files_system::FileHandle handle = files_system::FileTraits::Invalid();
  if (int error = files_system::CreateToWrite(fileName, handle); error != 0) Fail(error);
  file_.Reset(handle);
}

NewFile::~NewFile() = default;

void NewFile::Write(std::string_view bytes) {
  // Tested before the loop, so even an empty write fails once the file is closed.
  if (!file_.Valid()) Fail(ErrorCode(FileFailure::NotOpen));
  std::size_t done = 0;
  // The system may store only part of what it is given. Of 10 bytes with 6 stored, the next call
  // gets the 4 that start at offset 6.
  while (done < bytes.size()) {
    std::size_t count = 0;
    if (int error =
            files_system::WriteBytes(file_.Get(), bytes.data() + done, bytes.size() - done, count);
        error != 0) {
      Fail(error);
    }
    // A write that stores nothing and reports nothing has run out of room.
    if (count == 0) Fail(ErrorCode(FileFailure::DiskFull));
    done += count;
  }
}

void NewFile::Close() {
  if (!file_.Valid()) return;
  // Release gives the handle up before the close is tried, so a close that fails is not repeated
  // by the destructor or by a second call.
  if (int error = files_system::CloseFile(file_.Release()); error != 0) Fail(error);
}

void NewFile::Fail(int errorCode) const {
  throw EFCreateError(
      Format("Cannot create file \"%s\". %s", {fullName_, SystemErrorText(errorCode)}));
}

void WriteWholeFile(const std::string& fileName, std::string_view content) {
  NewFile file(fileName);
  file.Write(content);
  // Closed explicitly because the destructor would drop a failure reported only on closing. When
  // Write throws, the destructor does the closing.
  file.Close();
}

}  // namespace os
