// The start-up and close-down of the six binding units together, in the order the conduit library
// runs them.
#pragma once

// Runs the start-up steps of hskUserData, hskSyncMgr, hskPalmInstall, hskHslog, hskCondMgre and
// hskHSAPI in this order. When one fails, the close-down steps of every unit started so far, the
// failing one included, run in reverse order, and the failure is raised again (EAbort after a
// library's box, EAssertionFailed for a missing name, ERegistryException for a "HotSyncPath" that
// is not text).
void StartPalmLibraries();

// Runs the close-down steps of the six units in reverse order, hskHSAPI first.
void StopPalmLibraries() noexcept;
