// The entry point of the DLL: its start-up decides whether the load succeeds.
#include "os/LibraryMain.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      return os::LibraryStartUp() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // Also called after a refused load; the close-down then finds nothing started.
      os::LibraryCloseDown(reserved != nullptr);
      return TRUE;
    default:
      return TRUE;
  }
}
