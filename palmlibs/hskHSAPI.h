// The HotSync API of the Palm desktop ("hsapi.dll").
#pragma once

#include <cstdint>

#include "palmlibs/PalmLibrary.h"
#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

using THsRefreshConduitInfo = std::int32_t(KVR_STDCALL*)();

// Every name the library is bound by, in binding order; the ones this library calls have
// their signature, the others keep only their address.
extern TProcVar<THsRefreshConduitInfo> HsRefreshConduitInfo;

// Loads and binds the library unless it is loaded already.
void LoadHsApi();

namespace hskHSAPI {
extern TPalmLibraryUnit Unit;
void Initialize();
void Finalize() noexcept;
}  // namespace hskHSAPI
