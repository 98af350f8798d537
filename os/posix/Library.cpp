#include "os/Library.h"

#include <dlfcn.h>

namespace os {

LibraryHandle LoadLib(const std::string& fileName) {
  // A bare name is looked up by the dynamic loader; a name with a folder is loaded as given.
  void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  return reinterpret_cast<LibraryHandle>(handle);
}

TProcAddress FindProc(LibraryHandle library, const char* name) {
  if (library == 0) return nullptr;
  void* address = dlsym(reinterpret_cast<void*>(library), name);
  return reinterpret_cast<TProcAddress>(address);
}

void FreeLib(LibraryHandle library) {
  if (library != 0) dlclose(reinterpret_cast<void*>(library));
}

std::string LastLoadError() {
  const char* text = dlerror();
  return text != nullptr ? text : "";
}

}  // namespace os
