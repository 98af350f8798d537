/*
 * Asks the system for the path of the module that holds this code and of the program running the
 * process.
 */
#include "os/Module.h"

#include <windows.h>

#include <vector>

#include "os/win32/ThisModule.h"

namespace os {

std::string ThisModuleFileName(std::uint32_t bufferSize) {
  HMODULE module = ThisModule();
  if (module == nullptr) return {};
  // One byte more than the call may fill keeps a final zero.
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize) + 1, '\0');
  GetModuleFileNameA(module, buffer.data(), bufferSize);
  return std::string(buffer.data());
}

std::string HostProgramFileName() {
  std::vector<char> buffer(MAX_PATH + 1, '\0');
  GetModuleFileNameA(nullptr, buffer.data(), MAX_PATH);
  return std::string(buffer.data());
}

}  // namespace os
