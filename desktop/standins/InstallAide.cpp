// The stand-in Install Aide, "instaide.dll": the conduit binds its one entry point and never
// calls it.

#include <cstdint>

#include "desktop/standins/StandinLibrary.h"

namespace {
constexpr std::int32_t kNotSupported = -1017;
}  // namespace

KVR_STANDIN_UNCALLED(PltInstallFile, kNotSupported)
