// The entry of the conduit library: what happens when the host loads and unloads it. It composes
// the layers, and gives the run-time layer what it leaves to the program: the format settings of
// the user's locale and the windows of forms.
//
// Start-up: the six binding units of the Palm desktop libraries in their order, then the format
// settings and the windows of forms, then the data module. A failure anywhere ends the start-up
// after everything started so far has been closed down again.
// Close-down runs in reverse: the data module is freed, the units release their libraries, and
// the singleton registry, which must outlive every component, is freed last.

#include <memory>

#include "conduit/hskBaseClasses.h"
#include "forms/FormWindows.h"
#include "news/DataModule.h"
#include "os/LibraryMain.h"
#include "os/Locale.h"
#include "palmlibs/PalmLibraries.h"
#include "rtl/Forms.h"
#include "rtl/SysUtils.h"

namespace {

// The application object, owner of the data module, while the library is loaded.
std::unique_ptr<TApplication> application;

// Sets the format settings from the user's locale and gives forms the windows of this target,
// then creates the application object and the data module that it owns; the data module's stored
// form creates the conduit component and the handheld tables. This is the last step of the
// start-up, once every Palm desktop entry point is bound.
void CreateDataModule() {
  FormatSettings = UserFormatSettings();
  forms::InstallFormWindows();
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
