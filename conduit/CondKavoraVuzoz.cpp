// The entry of the conduit library: what happens when the host loads and unloads it.
//
// Start-up: the six binding units of the Palm desktop libraries in their order, then the data
// module. A failure anywhere ends the start-up after everything started so far has been closed
// down again. Close-down runs in reverse: the data module is freed, the units release their
// libraries, and the singleton registry, which must outlive every component, is freed last.

#include "conduit/hskBaseClasses.h"
#include "os/LibraryMain.h"
#include "palmlibs/hskPalmLibraries.h"

namespace {

// Creates the application object and the data module that it owns; the data module's stored
// form creates the conduit component and the handheld tables. This is the last step of the
// start-up, once every Palm desktop entry point is bound. The news data module does not exist
// yet, so today nothing is created and every export answers as without a component.
void CreateDataModule() {}

// Frees the data module (with the component and the tables) and the application object: the
// first step of the close-down.
void FreeDataModule() noexcept {}

constexpr TConduitLibraryParts kParts{&CreateDataModule, &FreeDataModule, &FreeSingletonList};

}  // namespace

bool os::LibraryStartUp() noexcept {
  return StartConduitLibrary(kParts);
}

void os::LibraryCloseDown(bool processEnding) noexcept {
  StopConduitLibrary(kParts, processEnding);
}
