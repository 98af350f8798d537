#include "os/Module.h"

#include <windows.h>

#include <vector>

namespace os {

std::string ThisModuleFileName(std::uint32_t bufferSize) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&ThisModuleFileName), &module)) {
    return {};
  }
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
