// The stand-in HotSync API, "hsapi.dll": a request to read the conduit entries again is counted in
// the desktop folder's Desktop.ini.

#include <cstdint>

#include "desktop/standins/StandinLibrary.h"

extern "C" {

KVR_EXPORT std::int32_t KVR_STDCALL HsRefreshConduitInfo() {
  return Guarded(-1, [] {
    ThisDesktop().RecordConduitInfoRefresh();
    return 0;
  });
}

}  // extern "C"
