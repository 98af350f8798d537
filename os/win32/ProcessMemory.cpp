/*
 * Reports the current and the peak working set of this process in bytes, and throws EOSError with
 * the system's text when the query fails.
 */
#include "os/ProcessMemory.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "os/SystemError.h"
#include "rtl/SysUtils.h"

namespace os {

ProcessMemory ProcessMemoryUse() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    throw EOSError(SystemErrorText(static_cast<int>(GetLastError())));
  }
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

}  // namespace os
