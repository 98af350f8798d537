/*
 * Finds the desktop from the loaded library's own path and copies texts for callers.
 */
#include "desktop/standins/StandinLibrary.h"

#include <cstring>

#include "os/Module.h"
#include "rtl/FileNames.h"

TPalmDesktop ThisDesktop() {
  return TPalmDesktop(ExtractFilePath(os::ThisModuleFileName(4096)));
}

bool CopyToBuffer(const std::string& text, char* buffer, std::size_t size) noexcept {
  // Equality fails too: four characters need five bytes.
  if (buffer == nullptr || text.size() >= size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}
