#include "os/Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include "os/Folders.h"
#include "os/Module.h"
#include "os/posix/PosixSupport.h"

namespace os {

namespace {

void* Open(const std::string& fileName) {
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

LibraryHandle LoadLib(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) {
    return reinterpret_cast<LibraryHandle>(Open(fileName));
  }
  // A bare name is searched for as Windows searches: the program's folder, the current folder,
  // then the dynamic loader's own search.
  void* handle = nullptr;
  std::string program = HostProgramFileName();
  if (std::size_t slash = program.find_last_of('/'); slash != std::string::npos) {
    std::string candidate = program.substr(0, slash + 1) + fileName;
    if (access(candidate.c_str(), F_OK) == 0) handle = Open(candidate);
  }
  if (handle == nullptr) {
    std::string candidate = GetCurrentFolder() + "/" + fileName;
    if (access(candidate.c_str(), F_OK) == 0) handle = Open(candidate);
  }
  if (handle == nullptr) handle = Open(fileName);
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

bool IsLibLoaded(const std::string& fileName) {
  // RTLD_NOLOAD counts a reference too, which the probe gives back.
  LoadedLibrary probe(dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
  return probe.Valid();
}

std::string LastLoadError() {
  const char* text = dlerror();
  return text != nullptr ? text : "";
}

}  // namespace os
