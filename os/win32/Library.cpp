/*
 * Wraps the system's calls that load a DLL, look up its exports and release it, with the module
 * handle carried as a LibraryHandle whose zero means no library.
 */
#include "os/Library.h"

#include <windows.h>

#include "os/SystemError.h"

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

// Call it straight after the failure: a later system call on this thread may replace the code.
std::string LastLoadError() {
  return SystemErrorText(static_cast<int>(GetLastError()));
}

}  // namespace os
