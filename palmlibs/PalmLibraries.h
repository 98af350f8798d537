// The start-up and close-down of the six binding units together, in the order a conduit library
// runs them, and a conduit library's whole start-up and close-down around them.
#pragma once

// Runs the start-up steps of hskUserData, hskSyncMgr, hskPalmInstall, hskHslog, hskCondMgre and
// hskHSAPI in this order. When one fails, the close-down steps of every unit started so far, the
// failing one included, run in reverse order, and the failure is raised again (EAbort after a
// library's box, EAssertionFailed for a missing name, ERegistryException for a "HotSyncPath" that
// is not text).
void StartPalmLibraries();

// Runs the close-down steps of the six units in reverse order, hskHSAPI first.
void StopPalmLibraries() noexcept;

// What a conduit library makes once every Palm desktop entry point is bound (its data module) and
// frees before the libraries are released, and what it releases last of all (what must outlive
// every component).
struct TConduitLibraryParts {
  void (*Create)();
  void (*Free)() noexcept;
  void (*ReleaseLast)() noexcept;
};

// A conduit library's start-up, for its entry: the binding units, then its parts. A failure
// anywhere closes down what was started (the parts' Free, the units in reverse, ReleaseLast) and
// answers false; its message is written to standard error for whoever runs the host, but for the
// silent abort after a library's box.
bool StartConduitLibrary(const TConduitLibraryParts& parts) noexcept;

// A conduit library's close-down, for its entry: after a start-up that succeeded, the parts are
// freed, the units release their libraries and ReleaseLast runs. At the end of the process
// (`processEnding`) nothing is done: the system takes back memory and libraries itself, and the
// Palm libraries may be gone already.
void StopConduitLibrary(const TConduitLibraryParts& parts, bool processEnding) noexcept;
