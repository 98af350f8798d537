/*
 * Binds PltInstallFile from instaide.dll by the shared unit steps. The address is kept without a
 * signature, yet the library must be present for Initialize to succeed.
 */
#include "palmlibs/hskPalmInstall.h"

#include "palmlibs/hskUserData.h"

TProcVarUncalled PltInstallFile{"PltInstallFile"};

namespace {

// A list of one: if the name is missing, the assertion is raised with nothing bound.
TProcVarBase* const kProcedures[] = {
    &PltInstallFile,
};

}  // namespace

namespace hskPalmInstall {

constinit TPalmLibraryUnit Unit{
    {"instaide.dll", "hskPalmInstall: Unable to load instaide.dll", kProcedures,
     TPalmLibraryPlace::HotSyncFolder, TPalmLibraryMissing::AbortsStartUp},
    __FILE__,
    __LINE__};

void Initialize() {
  Unit.Start(&GetHotSyncPath);
}

void Finalize() noexcept {
  Unit.Stop();
}

}  // namespace hskPalmInstall

void LoadInstAide() {
  hskPalmInstall::Unit.Load(&GetHotSyncPath);
}
