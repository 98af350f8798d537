// The memory that this process holds, for measurements of the memory a piece of work needs.
#pragma once

#include <cstdint>

namespace os {

struct ProcessMemory {
  std::uint64_t current = 0;  // bytes of the process's working set (resident in memory) now
  std::uint64_t peak = 0;     // the most bytes its working set has held since the process began
};

// Raises EOSError when the system does not tell.
ProcessMemory ProcessMemoryUse();

}  // namespace os
