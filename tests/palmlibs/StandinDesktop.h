// Folders laid out for tests that load the stand-in Palm desktop's libraries and the conduit
// library from them. Header only, so that the test programs of several folders can use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "os/Module.h"
#include "rtl/FileNames.h"

namespace standin_desktop {

namespace fs = std::filesystem;

// The folder of the running test program, with a separator at its end.
inline std::string ProgramFolder() {
  return ExtractFilePath(os::HostProgramFileName());
}

// A folder of the build tree, named relative to the test program's folder.
inline std::string BuildFolder(std::string_view relative) {
  fs::path path = fs::path(ProgramFolder()) / fs::path(std::string(relative));
  return IncludeTrailingPathDelimiter(path.lexically_normal().make_preferred().string());
}

// The six libraries of the stand-in desktop, by the names the system loads.
inline constexpr const char* kLibraries[] = {"userdata.dll", "sync20.dll",  "instaide.dll",
                                             "hslog20.dll",  "CONDMGR.DLL", "hsapi.dll"};

// A new empty folder below the system's temporary folder, removed with all it holds at the end.
class TTestFolder {
 public:
  explicit TTestFolder(std::string_view name) {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate = base / (std::string(name) + "-" + std::to_string(random()));
      if (fs::create_directory(candidate)) {
        path_ = IncludeTrailingPathDelimiter(candidate.make_preferred().string());
        return;
      }
    }
    throw std::runtime_error("cannot make a test folder");
  }
  ~TTestFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  // With a separator at its end.
  const std::string& Path() const noexcept { return path_; }
  // A subfolder, made when missing, with a separator at its end.
  std::string Folder(std::string_view name) const {
    fs::create_directories(path_ + std::string(name));
    return IncludeTrailingPathDelimiter(path_ + std::string(name));
  }

 private:
  std::string path_;
};

inline void CopyFile(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Copies the stand-in libraries from `desktopFolder` into `folder`, all but those of `except`.
inline void CopyLibraries(const std::string& desktopFolder, const std::string& folder,
                          std::initializer_list<std::string_view> except = {}) {
  for (const char* library : kLibraries) {
    bool skipped = false;
    for (std::string_view name : except) skipped = skipped || name == library;
    if (!skipped) CopyFile(desktopFolder + library, folder + library);
  }
}

}  // namespace standin_desktop
