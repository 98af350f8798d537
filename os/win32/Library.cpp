#include "os/Library.h"

#include <windows.h>

namespace os {

LibraryHandle LoadLib(const std::string& fileName) {
  return reinterpret_cast<LibraryHandle>(LoadLibraryA(fileName.c_str()));
}

TProcAddress FindProc(LibraryHandle library, const char* name) {
  if (library == 0) return nullptr;
  FARPROC address = GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  return reinterpret_cast<TProcAddress>(reinterpret_cast<void (*)()>(address));
}

void FreeLib(LibraryHandle library) {
  if (library != 0) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

bool IsLibLoaded(const std::string& fileName) {
  return GetModuleHandleA(fileName.c_str()) != nullptr;
}

std::string LastLoadError() {
  DWORD code = GetLastError();
  char buffer[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer, sizeof buffer, nullptr);
  while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n')) --length;
  return std::string(buffer, length);
}

}  // namespace os
