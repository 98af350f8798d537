// The stand-in HotSync log, "hslog20.dll": every entry is appended to the desktop folder's
// HotSync.log. C calling convention.

#include <cstdint>

#include "desktop/standins/StandinLibrary.h"

namespace {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kCannotWrite = -1;
constexpr std::int32_t kNotSupported = -1017;
}  // namespace

extern "C" {

// One entry: its text, its activity code and, when `timeStamp` is true (nonzero), the time.
KVR_EXPORT std::int32_t KVR_CDECL LogAddEntry(const char* text, std::int32_t activity,
                                              std::int32_t timeStamp) {
  return Guarded(kCannotWrite, [&] {
    THotSyncLogEntry entry;
    entry.Activity = activity;
    entry.Text = text != nullptr ? text : "";
    if (timeStamp != 0) entry.Time = HotSyncLogTime();
    ThisDesktop().AddLogEntry(entry);
    return kNone;
  });
}

}  // extern "C"

KVR_STANDIN_UNCALLED(LogInit, kNotSupported)
KVR_STANDIN_UNCALLED(LogUnInit, kNotSupported)
KVR_STANDIN_UNCALLED(LogSaveLog, kNotSupported)
KVR_STANDIN_UNCALLED(LogGetWorkFileName, kNotSupported)
KVR_STANDIN_UNCALLED(LogBuildRemoteLog, kNotSupported)
KVR_STANDIN_UNCALLED(LogTestCounters, kNotSupported)
KVR_STANDIN_UNCALLED(LogCloseLog, kNotSupported)
