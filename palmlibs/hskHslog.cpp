#include "palmlibs/hskHslog.h"

#include "palmlibs/hskUserData.h"

TProcVarUncalled LogInit{"LogInit"};
TProcVarUncalled LogUnInit{"LogUnInit"};
TProcVar<TLogAddEntry> LogAddEntry{"LogAddEntry"};
TProcVarUncalled LogSaveLog{"LogSaveLog"};
TProcVarUncalled LogGetWorkFileName{"LogGetWorkFileName"};
TProcVarUncalled LogBuildRemoteLog{"LogBuildRemoteLog"};
TProcVarUncalled LogTestCounters{"LogTestCounters"};
TProcVarUncalled LogCloseLog{"LogCloseLog"};

namespace {

TProcVarBase* const kProcedures[] = {
    &LogInit,           &LogUnInit,       &LogAddEntry, &LogSaveLog, &LogGetWorkFileName,
    &LogBuildRemoteLog, &LogTestCounters, &LogCloseLog,
};

}  // namespace

namespace hskHslog {
TPalmLibraryUnit Unit;
}  // namespace hskHslog

void LoadHsLog() {
  auto& unit = hskHslog::Unit;
  if (unit.LibLoaded) return;
  unit.LibHandle = os::LoadLib(GetHotSyncPath() + "hslog20.dll");
  unit.LibLoaded = PalmLibraryLoaded(unit.LibHandle);
  if (unit.LibLoaded) BindPalmProcedures(unit.LibHandle, kProcedures, __FILE__, __LINE__);
}

namespace hskHslog {

void Initialize() {
  StartPalmLibraryUnit(Unit, &LoadHsLog, "hskHslog: Unable to load hslog20.dll", false);
}

void Finalize() noexcept {
  StopPalmLibraryUnit(Unit, kProcedures);
}

}  // namespace hskHslog
