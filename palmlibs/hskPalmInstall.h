// The Install Aide of the Palm desktop ("instaide.dll"): bound, never called.
#pragma once

#include <cstdint>

#include "palmlibs/PalmLibrary.h"
#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

// Every name the library is bound by, in binding order; the ones this library calls have
// their signature, the others keep only their address.
extern TProcVarUncalled PltInstallFile;

// Loads and binds the library unless it is loaded already.
void LoadInstAide();

namespace hskPalmInstall {
extern TPalmLibraryUnit Unit;
void Initialize();
void Finalize() noexcept;
}  // namespace hskPalmInstall
