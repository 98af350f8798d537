/*
 * Gives the start-up and close-down steps as free functions over a plain state struct, with the
 * loading itself left to a function the caller supplies. The struct's flag is the only link
 * between loader and start-up step.
 */
#include "palmlibs/hskPalmLibrary.h"

#include "os/Dialogs.h"

bool PalmLibraryLoaded(os::LibraryHandle handle) noexcept {
  return handle >= 32;
}

void BindPalmProcedures(os::LibraryHandle library, std::span<TProcVarBase* const> procedures,
                        const char* unitFile, int unitLine) {
  for (TProcVarBase* procedure : procedures) {
    procedure->Bind(os::FindProc(library, procedure->Name()));
    if (!procedure->Assigned()) AssertFailed("Assertion failure", unitFile, unitLine);
  }
}

void StartPalmLibraryUnit(TPalmLibraryUnit& unit, void (*loader)(), const char* message,
                          bool goOnWithout) {
  // Cleared first, so that only this run of the loader can set it.
  unit.LibLoaded = false;
  // The loader returns nothing; it must set LibLoaded in this same unit, or the box appears even
  // after a successful load.
  loader();
  if (unit.LibLoaded) return;
  os::ShowMessageBox({message, "Error", os::MessageBoxIcon::Error});
  if (!goOnWithout) throw EAbort("");
}

void StopPalmLibraryUnit(TPalmLibraryUnit& unit,
                         std::span<TProcVarBase* const> procedures) noexcept {
  if (unit.LibLoaded) os::FreeLib(unit.LibHandle);
  for (TProcVarBase* procedure : procedures) procedure->Clear();
  unit.LibLoaded = false;
  unit.LibHandle = 0;
}
