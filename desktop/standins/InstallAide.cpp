// The stand-in Install Aide, "instaide.dll": the conduit binds its one entry point and never
// calls it.

#include <cstdint>

#include "desktop/standins/StandinLibrary.h"

KVR_STANDIN_UNCALLED(PltInstallFile, kStandinNotSupported)
