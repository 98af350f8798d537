/*
 * Reads and changes the current folder of the whole process; failure gives an empty name or false.
 */
#include "os/Folders.h"

#include <limits.h>
#include <unistd.h>

namespace os {

std::string GetCurrentFolder() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

bool SetCurrentFolder(const std::string& folder) {
  return !folder.empty() && chdir(folder.c_str()) == 0;
}

}  // namespace os
