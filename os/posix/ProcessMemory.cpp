#include "os/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

#include "rtl/SysUtils.h"

namespace os {

// The resident set and its high-water mark, as the kernel reports them in kB.
ProcessMemory ProcessMemoryUse() {
  std::ifstream status("/proc/self/status");
  ProcessMemory memory;
  bool current = false;
  bool peak = false;
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string name;
    std::uint64_t kilobytes = 0;
    if (!(fields >> name >> kilobytes)) continue;
    if (name == "VmRSS:") {
      memory.current = kilobytes * 1024;
      current = true;
    } else if (name == "VmHWM:") {
      memory.peak = kilobytes * 1024;
      peak = true;
    }
  }
  if (!current || !peak) throw EOSError("/proc/self/status does not give the resident set");
  return memory;
}

}  // namespace os
