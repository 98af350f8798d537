// The entry of the conduit library: what happens when the host loads and unloads it.
//
// Start-up: the six binding units of the Palm desktop libraries in their order, then the data
// module. A failure anywhere ends the start-up after everything started so far has been closed
// down again. Close-down runs in reverse: the data module is freed, the units release their
// libraries, and the singleton registry, which must outlive every component, is freed last.

#include <memory>

#include "conduit/hskBaseClasses.h"
#include "news/DataModule.h"
#include "os/LibraryMain.h"
#include "palmlibs/PalmLibraries.h"
#include "rtl/Forms.h"

namespace {

// The application object, owner of the data module, while the library is loaded.
std::unique_ptr<TApplication> application;

// Creates the application object and the data module that it owns; the data module's stored
// form creates the conduit component and the handheld tables. This is the last step of the
// start-up, once every Palm desktop entry point is bound.
void CreateDataModule() {
  application = std::make_unique<TApplication>();
  CreateDados(application.get());
}

// Frees the data module (with the component and the tables) and the application object: the
// first step of the close-down.
void FreeDataModule() noexcept {
  FreeDados();
  application.reset();
}

constexpr TConduitLibraryParts kParts{&CreateDataModule, &FreeDataModule, &FreeSingletonList};

}  // namespace

bool os::LibraryStartUp() noexcept {
  return StartConduitLibrary(kParts);
}

void os::LibraryCloseDown(bool processEnding) noexcept {
  StopConduitLibrary(kParts, processEnding);
}
