// The stand-in HotSync log, "hslog20.dll": every entry is appended to the desktop folder's
// HotSync.log and written on standard output as it comes, so that a long HotSync is not a silent
// wait. C calling convention.

#include <cstdint>

#include "desktop/standins/StandinLibrary.h"
#include "desktop/standins/Terminal.h"

namespace {
constexpr std::int32_t kCannotWrite = -1;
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
    WriteTerminalLine("  log  " + TerminalText(HotSyncLogLine(entry)));
    return kStandinNone;
  });
}

}  // extern "C"

KVR_STANDIN_UNCALLED(LogInit, kStandinNotSupported)
KVR_STANDIN_UNCALLED(LogUnInit, kStandinNotSupported)
KVR_STANDIN_UNCALLED(LogSaveLog, kStandinNotSupported)
KVR_STANDIN_UNCALLED(LogGetWorkFileName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(LogBuildRemoteLog, kStandinNotSupported)
KVR_STANDIN_UNCALLED(LogTestCounters, kStandinNotSupported)
KVR_STANDIN_UNCALLED(LogCloseLog, kStandinNotSupported)
