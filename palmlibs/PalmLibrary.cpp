/*
 * Turns a library description into a loaded module with bound procedure variables, and undoes
 * both. Start clears the flag and calls Load; Load leaves its outcome in LibHandle and LibLoaded,
 * which Start reads to choose between returning and reporting. Stop works from the same fields, so
 * it also suits a unit whose load failed.
 */
#include "palmlibs/PalmLibrary.h"

#include "os/Dialogs.h"
#include "os/Folders.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

bool PalmLibraryLoaded(os::LibraryHandle handle) noexcept {
  return handle >= 32;
}

namespace {

// The bare name, loaded while the HotSync folder is the current folder. A folder that cannot be
// entered is passed over.
os::LibraryHandle LoadWithHotSyncFolderAsCurrent(const char* fileName,
                                                 THotSyncFolder hotSyncFolder) {
  const std::string previous = os::GetCurrentFolder();
  // Set up before the folder lookup, so an exception from hotSyncFolder() also gives the previous
  // folder back.
  const scope_exit restore([&previous] { os::SetCurrentFolder(previous); });
  os::SetCurrentFolder(hotSyncFolder());
  return os::LoadLib(fileName);
}

}  // namespace

void TPalmLibraryUnit::Load(THotSyncFolder hotSyncFolder) {
  if (LibLoaded) return;
  switch (library_.Place) {
    case TPalmLibraryPlace::HotSyncFolder:
      LibHandle = os::LoadLib(hotSyncFolder() + library_.FileName);
      break;
    case TPalmLibraryPlace::HotSyncFolderAsCurrent:
      LibHandle = LoadWithHotSyncFolderAsCurrent(library_.FileName, hotSyncFolder);
      break;
  }
  // Set before the names are bound: when one is missing, Stop still finds the library marked as
  // loaded and releases it.
  LibLoaded = PalmLibraryLoaded(LibHandle);
  if (!LibLoaded) return;
  for (TProcVarBase* procedure : library_.Procedures) {
    procedure->Bind(os::FindProc(LibHandle, procedure->Name()));
    if (!procedure->Assigned()) {
      AssertFailed("Assertion failure", unitFile_, unitLine_);
    }
  }
}

void TPalmLibraryUnit::Start(THotSyncFolder hotSyncFolder) {
  LibLoaded = false;
  Load(hotSyncFolder);
  if (LibLoaded) return;
  os::ShowMessageBox({library_.Message, "Error", os::MessageBoxIcon::Error});
  if (library_.Missing == TPalmLibraryMissing::AbortsStartUp) throw EAbort("");
}

void TPalmLibraryUnit::Stop() noexcept {
  if (LibLoaded) os::FreeLib(LibHandle);
  for (TProcVarBase* procedure : library_.Procedures) procedure->Clear();
  LibLoaded = false;
  LibHandle = 0;
}
