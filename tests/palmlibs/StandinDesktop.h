// Folders laid out for tests that load the stand-in Palm desktop's libraries and the conduit
// library from them. Header only, so that the test programs of several folders can use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "os/Module.h"
#include "rtl/FileNames.h"
#include "tests/support/TempFolder.h"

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

// A folder inside a test's temporary folder, made when missing, with a separator at its end.
inline std::string SubFolder(const TempFolder& folder, std::string_view name) {
  const std::string path = folder.File(name);
  fs::create_directories(path);
  return IncludeTrailingPathDelimiter(path);
}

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
