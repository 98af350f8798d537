/*
 * Reads and sets the current folder, which the whole process shares; a failed size query gives an
 * empty string.
 */
#include "os/Folders.h"

#include <windows.h>

#include <vector>

namespace os {

std::string GetCurrentFolder() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return {};
  std::vector<char> buffer(size + 1, '\0');
  GetCurrentDirectoryA(size + 1, buffer.data());
  return buffer.data();
}

bool SetCurrentFolder(const std::string& folder) {
  return !folder.empty() && SetCurrentDirectoryA(folder.c_str()) != 0;
}

}  // namespace os
