#include "palmlibs/hskPalmInstall.h"

#include "palmlibs/hskUserData.h"

TProcVarUncalled PltInstallFile{"PltInstallFile"};

namespace {

TProcVarBase* const kProcedures[] = {
    &PltInstallFile,
};

}  // namespace

namespace hskPalmInstall {
TPalmLibraryUnit Unit;
}  // namespace hskPalmInstall

void LoadInstAide() {
  auto& unit = hskPalmInstall::Unit;
  if (unit.LibLoaded) return;
  unit.LibHandle = os::LoadLib(GetHotSyncPath() + "instaide.dll");
  unit.LibLoaded = PalmLibraryLoaded(unit.LibHandle);
  if (unit.LibLoaded) BindPalmProcedures(unit.LibHandle, kProcedures, __FILE__, __LINE__);
}

namespace hskPalmInstall {

void Initialize() {
  StartPalmLibraryUnit(Unit, &LoadInstAide, "hskPalmInstall: Unable to load instaide.dll", false);
}

void Finalize() noexcept {
  StopPalmLibraryUnit(Unit, kProcedures);
}

}  // namespace hskPalmInstall
