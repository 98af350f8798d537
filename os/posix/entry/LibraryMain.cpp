// The start-up and close-down of the shared object, run by the dynamic loader when the library is
// loaded and unloaded (or when the process ends). The loader runs them among the library's static
// initialisers and finalisers in an order of its own, so the start-up must use only state that
// needs no constructor (the binding units' state and procedure variables are constant), and what
// it makes, it makes itself.

#include "os/LibraryMain.h"

namespace {

__attribute__((constructor)) void LoadLibraryEntry() {
  // A load cannot be refused from inside: a failed start-up leaves the library without what the
  // start-up makes, and its exports answer their failure codes.
  static_cast<void>(os::LibraryStartUp());
}

__attribute__((destructor)) void UnloadLibraryEntry() {
  os::LibraryCloseDown(false);
}

}  // namespace
