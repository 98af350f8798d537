#include "palmlibs/hskHSAPI.h"

#include "palmlibs/hskUserData.h"

TProcVar<THsRefreshConduitInfo> HsRefreshConduitInfo{"HsRefreshConduitInfo"};

namespace {

TProcVarBase* const kProcedures[] = {
    &HsRefreshConduitInfo,
};

}  // namespace

namespace hskHSAPI {
TPalmLibraryUnit Unit;
}  // namespace hskHSAPI

void LoadHsApi() {
  auto& unit = hskHSAPI::Unit;
  if (unit.LibLoaded) return;
  unit.LibHandle = os::LoadLib(GetHotSyncPath() + "hsapi.dll");
  unit.LibLoaded = PalmLibraryLoaded(unit.LibHandle);
  if (unit.LibLoaded) BindPalmProcedures(unit.LibHandle, kProcedures, __FILE__, __LINE__);
}

namespace hskHSAPI {

void Initialize() {
  StartPalmLibraryUnit(Unit, &LoadHsApi, "hskHSAPI: Unable to load hsapi.dll", false);
}

void Finalize() noexcept {
  StopPalmLibraryUnit(Unit, kProcedures);
}

}  // namespace hskHSAPI
