// The HotSync log of the Palm desktop ("hslog20.dll").
#pragma once

#include <cstdint>

#include "palmlibs/PalmLibrary.h"
#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

using TLogAddEntry = std::int32_t(KVR_CDECL*)(const char* text, std::int32_t activity,
                                              std::int32_t timeStamp);

// Every name the library is bound by, in binding order; the ones this library calls have
// their signature, the others keep only their address.
extern TProcVarUncalled LogInit;
extern TProcVarUncalled LogUnInit;
extern TProcVar<TLogAddEntry> LogAddEntry;
extern TProcVarUncalled LogSaveLog;
extern TProcVarUncalled LogGetWorkFileName;
extern TProcVarUncalled LogBuildRemoteLog;
extern TProcVarUncalled LogTestCounters;
extern TProcVarUncalled LogCloseLog;

// Loads and binds the library unless it is loaded already.
void LoadHsLog();

namespace hskHslog {
extern TPalmLibraryUnit Unit;
void Initialize();
void Finalize() noexcept;
}  // namespace hskHslog
