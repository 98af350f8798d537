/*
 * Binds the HotSync log library: the unit loads hslog20.dll, fills the variables from kProcedures,
 * and empties them on Finalize. Only LogAddEntry has a signature to be called by.
 */
#include "palmlibs/hskHslog.h"

#include "palmlibs/hskUserData.h"

TProcVarUncalled LogInit{"LogInit"};
TProcVarUncalled LogUnInit{"LogUnInit"};
// Declared with the C calling convention, unlike the stdcall functions of the other units, so a
// signature copied from them would not fit.
TProcVar<TLogAddEntry> LogAddEntry{"LogAddEntry"};
TProcVarUncalled LogSaveLog{"LogSaveLog"};
TProcVarUncalled LogGetWorkFileName{"LogGetWorkFileName"};
TProcVarUncalled LogBuildRemoteLog{"LogBuildRemoteLog"};
TProcVarUncalled LogTestCounters{"LogTestCounters"};
TProcVarUncalled LogCloseLog{"LogCloseLog"};

namespace {

// LogAddEntry comes third: if it were missing, LogInit and LogUnInit would already be bound.
TProcVarBase* const kProcedures[] = {
    &LogInit,           &LogUnInit,       &LogAddEntry, &LogSaveLog, &LogGetWorkFileName,
    &LogBuildRemoteLog, &LogTestCounters, &LogCloseLog,
};

}  // namespace

namespace hskHslog {

constinit TPalmLibraryUnit Unit{
    {"hslog20.dll", "hskHslog: Unable to load hslog20.dll", kProcedures,
     TPalmLibraryPlace::HotSyncFolder, TPalmLibraryMissing::AbortsStartUp},
    __FILE__,
    __LINE__};

void Initialize() {
  Unit.Start(&GetHotSyncPath);
}

void Finalize() noexcept {
  Unit.Stop();
}

}  // namespace hskHslog

void LoadHsLog() {
  hskHslog::Unit.Load(&GetHotSyncPath);
}
