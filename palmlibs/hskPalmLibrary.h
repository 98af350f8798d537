// What the six binding units of the Palm desktop libraries share: the test that a load worked,
// binding a list of names, and the start-up and close-down steps.
#pragma once

#include <span>
#include <string>

#include "os/Library.h"
#include "rtl/ProcVar.h"

// The state of one binding unit.
struct TPalmLibraryUnit {
  os::LibraryHandle LibHandle = 0;
  bool LibLoaded = false;
};

// A load worked when the module handle is at least 32.
bool PalmLibraryLoaded(os::LibraryHandle handle) noexcept;

// Binds every name of the list in order by its exact exported name and asserts it is present:
// a missing one raises EAssertionFailed "Assertion failure (FILE, line LINE)" with the unit's
// source file and line; the names bound before it keep their addresses.
void BindPalmProcedures(os::LibraryHandle library, std::span<TProcVarBase* const> procedures,
                        const char* unitFile, int unitLine);

// The start-up step of a unit: runs the loader and, when the library did not load, shows the
// unit's message in an error box; unless `goOnWithout`, it then ends the start-up silently
// (EAbort).
void StartPalmLibraryUnit(TPalmLibraryUnit& unit, void (*loader)(), const char* message,
                          bool goOnWithout);

// The close-down step: releases the library and empties its procedure variables, so that
// nothing can call into a released library.
void StopPalmLibraryUnit(TPalmLibraryUnit& unit,
                         std::span<TProcVarBase* const> procedures) noexcept;
