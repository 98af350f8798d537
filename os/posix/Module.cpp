#include "os/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

namespace os {

namespace {

std::string Truncated(std::string name, std::uint32_t bufferSize) {
  if (bufferSize == 0) return {};
  if (name.size() > bufferSize - 1) name.resize(bufferSize - 1);
  return name;
}

}  // namespace

std::string ThisModuleFileName(std::uint32_t bufferSize) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModuleFileName), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::string name = info.dli_fname;
  // The main program reports the name it was started by; the system's query gives a full path.
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved) != nullptr) name = resolved;
  return Truncated(name, bufferSize);
}

std::string HostProgramFileName() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace os
