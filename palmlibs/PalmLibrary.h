// What the six binding units of the Palm desktop libraries share: the description of a library
// and the one loader, start-up step and close-down step that every unit runs with its own.
#pragma once

#include <span>
#include <string>

#include "os/Library.h"
#include "rtl/ProcVar.h"

// Where a library is loaded from.
enum class TPalmLibraryPlace {
  // The HotSync folder followed by the file name; without a folder that is the bare name, found
  // through the system's search order.
  HotSyncFolder,
  // The bare file name while the HotSync folder is the current folder, which the system's search
  // order takes in; the previous current folder is given back on every path.
  HotSyncFolderAsCurrent,
};

// What the start-up does after a library that did not load has been reported.
enum class TPalmLibraryMissing { AbortsStartUp, PassedOver };

// One Palm desktop library as its binding unit loads it.
struct TPalmLibrary {
  const char* FileName;
  // The text of the error box when the library does not load.
  const char* Message;
  // Every name the library is bound by, in binding order.
  std::span<TProcVarBase* const> Procedures;
  TPalmLibraryPlace Place;
  TPalmLibraryMissing Missing;
};

// The HotSync folder with a separator at its end, or empty; looked up only when a library is
// loaded.
using THotSyncFolder = std::string (*)();

// A load worked when the module handle is at least 32.
bool PalmLibraryLoaded(os::LibraryHandle handle) noexcept;

// The state of one binding unit and its steps.
class TPalmLibraryUnit {
 public:
  // `unitFile` and `unitLine` are where the binding unit is defined (__FILE__, __LINE__): the
  // assertion that a missing name fails names them.
  constexpr TPalmLibraryUnit(const TPalmLibrary& library, const char* unitFile,
                             int unitLine) noexcept
      : library_(library), unitFile_(unitFile), unitLine_(unitLine) {}

  os::LibraryHandle LibHandle = 0;
  bool LibLoaded = false;

  // The loader: unless the library is loaded already, loads it from its place and binds every
  // name of its list in order by its exact exported name, asserting that each is present. A
  // missing one raises EAssertionFailed "Assertion failure (FILE, line LINE)"; the names bound
  // before it keep their addresses, and the library stays loaded.
  void Load(THotSyncFolder hotSyncFolder);

  // The start-up step: runs the loader and, when the library did not load, shows its message in
  // an error box; unless the library is passed over, it then ends the start-up silently (EAbort).
  void Start(THotSyncFolder hotSyncFolder);

  // The close-down step: releases the library and empties its procedure variables, so that
  // nothing can call into a released library.
  void Stop() noexcept;

 private:
  TPalmLibrary library_;
  const char* unitFile_;
  int unitLine_;
};
