/*
 * Binds the one HotSync API function used here, HsRefreshConduitInfo, through a unit that loads
 * hsapi.dll on Initialize or LoadHsApi and releases it on Finalize.
 */
#include "palmlibs/hskHSAPI.h"

#include "palmlibs/hskUserData.h"

TProcVar<THsRefreshConduitInfo> HsRefreshConduitInfo{"HsRefreshConduitInfo"};

namespace {

TProcVarBase* const kProcedures[] = {
    &HsRefreshConduitInfo,
};

}  // namespace

namespace hskHSAPI {

constinit TPalmLibraryUnit Unit{
    {"hsapi.dll", "hskHSAPI: Unable to load hsapi.dll", kProcedures,
     TPalmLibraryPlace::HotSyncFolder, TPalmLibraryMissing::AbortsStartUp},
    __FILE__,
    __LINE__};

void Initialize() {
  Unit.Start(&GetHotSyncPath);
}

void Finalize() noexcept {
  Unit.Stop();
}

}  // namespace hskHSAPI

// Leaves a failed load unreported; Unit.LibLoaded then stays false.
void LoadHsApi() {
  hskHSAPI::Unit.Load(&GetHotSyncPath);
}
