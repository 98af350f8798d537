/*
 * Binds the procedures of "userdata.dll" to variables and answers where the HotSync folder is.
 * GetHotSyncPath asks a copy of the library beside this module first and the registry second, and
 * keeps what it finds in CachedHotSyncPath. The unit receives that function as its source of the
 * folder, so the look-up cannot lean on the unit: it loads the library for itself, asks one
 * question and frees it again. Finalize stops the unit and empties the cache.
 */
#include "palmlibs/hskUserData.h"

#include "os/Module.h"
#include "os/Registry.h"
#include "rtl/FileNames.h"

TProcVarUncalled UmGetLibVersion{"UmGetLibVersion"};
TProcVar<TUmGetUserCount> UmGetUserCount{"UmGetUserCount"};
TProcVar<TUmGetUserID> UmGetUserID{"UmGetUserID"};
TProcVarUncalled UmGetUserName{"UmGetUserName"};
TProcVar<TUmGetUserDirectory> UmGetUserDirectory{"UmGetUserDirectory"};
TProcVarUncalled UmGetUserPassword{"UmGetUserPassword"};
TProcVarUncalled UmIsUserInstalled{"UmIsUserInstalled"};
TProcVarUncalled UmIsUserProfile{"UmIsUserProfile"};
TProcVarUncalled UmSetUserName{"UmSetUserName"};
TProcVarUncalled UmSetUserDirectory{"UmSetUserDirectory"};
TProcVarUncalled UmSetUserInstall{"UmSetUserInstall"};
TProcVarUncalled UmSetUserPermSyncPreferences{"UmSetUserPermSyncPreferences"};
TProcVarUncalled UmSetUserTempSyncPreferences{"UmSetUserTempSyncPreferences"};
TProcVarUncalled UmGetUserPermSyncPreferences{"UmGetUserPermSyncPreferences"};
TProcVarUncalled UmGetUserTempSyncPreferences{"UmGetUserTempSyncPreferences"};
TProcVarUncalled UmRemoveUserTempSyncPreferences{"UmRemoveUserTempSyncPreferences"};
TProcVarUncalled UmDeleteUserPermSyncPreferences{"UmDeleteUserPermSyncPreferences"};
TProcVarUncalled UmDeleteUserTempSyncPreferences{"UmDeleteUserTempSyncPreferences"};
TProcVarUncalled UmAddUser{"UmAddUser"};
TProcVarUncalled UmDeleteUser{"UmDeleteUser"};
// The folder look-up below does not go through this variable: it runs on a library handle of its
// own and finds the address there.
TProcVar<TUmGetRootDirectory> UmGetRootDirectory{"UmGetRootDirectory"};
TProcVarUncalled UmIsInstallMaskSet{"UmIsInstallMaskSet"};
TProcVarUncalled UmClearInstallMask{"UmClearInstallMask"};
TProcVarUncalled UmSetInstallMask{"UmSetInstallMask"};
TProcVarUncalled UmGetString{"UmGetString"};
TProcVarUncalled UmSetString{"UmSetString"};
TProcVarUncalled UmGetInteger{"UmGetInteger"};
TProcVarUncalled UmSetInteger{"UmSetInteger"};
TProcVarUncalled UmDeleteKey{"UmDeleteKey"};
TProcVarUncalled UmGetIDFromPath{"UmGetIDFromPath"};
TProcVarUncalled UmGetIDFromName{"UmGetIDFromName"};
TProcVarUncalled UmSlotGetExpMgrVersion{"UmSlotGetExpMgrVersion"};
TProcVarUncalled UmSlotGetSlotCount{"UmSlotGetSlotCount"};
TProcVarUncalled UmSlotGetInfo{"UmSlotGetInfo"};
TProcVarUncalled UmSlotGetMediaType{"UmSlotGetMediaType"};
TProcVarUncalled UmSlotGetDisplayName{"UmSlotGetDisplayName"};
TProcVarUncalled UmSlotGetInstallDirectory{"UmSlotGetInstallDirectory"};

namespace {

// The table handed to Unit. Pointers to the common base let typed and uncalled variables stand in
// one list; a new variable needs an entry here as well as its definition above.
TProcVarBase* const kProcedures[] = {
    &UmGetLibVersion,
    &UmGetUserCount,
    &UmGetUserID,
    &UmGetUserName,
    &UmGetUserDirectory,
    &UmGetUserPassword,
    &UmIsUserInstalled,
    &UmIsUserProfile,
    &UmSetUserName,
    &UmSetUserDirectory,
    &UmSetUserInstall,
    &UmSetUserPermSyncPreferences,
    &UmSetUserTempSyncPreferences,
    &UmGetUserPermSyncPreferences,
    &UmGetUserTempSyncPreferences,
    &UmRemoveUserTempSyncPreferences,
    &UmDeleteUserPermSyncPreferences,
    &UmDeleteUserTempSyncPreferences,
    &UmAddUser,
    &UmDeleteUser,
    &UmGetRootDirectory,
    &UmIsInstallMaskSet,
    &UmClearInstallMask,
    &UmSetInstallMask,
    &UmGetString,
    &UmSetString,
    &UmGetInteger,
    &UmSetInteger,
    &UmDeleteKey,
    &UmGetIDFromPath,
    &UmGetIDFromName,
    &UmSlotGetExpMgrVersion,
    &UmSlotGetSlotCount,
    &UmSlotGetInfo,
    &UmSlotGetMediaType,
    &UmSlotGetDisplayName,
    &UmSlotGetInstallDirectory,
};

}  // namespace

namespace hskUserData {
// Empty means "not found yet", so a failed look-up is tried again at the next call.
std::string CachedHotSyncPath;
}  // namespace hskUserData

std::string ModuleFileName() {
  return os::ThisModuleFileName(260);
}

namespace {

// The user-data route: a "userdata.dll" beside this library names the HotSync folder through
// UmGetRootDirectory. The library is loaded for this look-up alone.
std::string RootDirectoryOfUserDataBesideThisLibrary() {
  // A library that is not there does not load: the load itself tells whether the file exists
  // (a file-system query would have to convert the code page 1252 name first).
  const std::string folder = ExtractFilePath(ModuleFileName());
  if (folder.empty()) return {};  // never a bare name: that would search elsewhere
  os::LibraryHandle library = os::LoadLib(folder + "userdata.dll");
  if (!PalmLibraryLoaded(library)) return {};
  std::string root;
  // A library without this procedure leaves `root` empty but still reaches FreeLib below.
  if (auto address = os::FindProc(library, "UmGetRootDirectory"); address != nullptr) {
    // Zeroed because the result code is not looked at: a call that writes nothing yields an empty
    // root, and the caller goes on to the registry.
    char buffer[260] = {};
    std::int16_t size = 260;
    reinterpret_cast<TUmGetRootDirectory>(address)(buffer, &size);
    // Ends the text inside the buffer even if the call filled all 260 bytes; at most 259
    // characters are kept.
    buffer[sizeof buffer - 1] = '\0';
    root = buffer;
  }
  // `root` holds its own copy of the text, so it outlives the library; the address found above
  // must not be called after this.
  os::FreeLib(library);
  return root;
}

// The registry route: the folder part of the current user's "HotSyncPath", read as the path of
// a file.
std::string FolderOfRegisteredHotSyncPath() {
  TRegistry registry;
  if (!registry.OpenKeyReadOnly("Software\\U.S. Robotics\\Pilot Desktop\\Core")) return {};
  // The last part of the path is cut off: "C:\Palm\Hotsync.exe" gives "C:\Palm\". A folder
  // registered without a separator at its end would lose its own name.
  return ExtractFilePath(registry.ReadString("HotSyncPath"));
}

}  // namespace

std::string GetHotSyncPath() {
  std::string& cached = hskUserData::CachedHotSyncPath;
  // Once a folder is known, later changes to the registry or the user data go unseen until
  // Finalize clears the cache.
  if (!cached.empty()) return cached;
  cached = RootDirectoryOfUserDataBesideThisLibrary();
  if (cached.empty()) cached = FolderOfRegisteredHotSyncPath();
  // The two routes may differ in their ending; after this "C:\Palm" and "C:\Palm\" are both kept
  // as "C:\Palm\", and callers can append a file name directly.
  cached = IncludeTrailingPathDelimiter(cached);
  return cached;
}

namespace hskUserData {

// constinit makes the compiler insist on constant initialization, so the unit is already set up
// when the dynamic initializers of other files run.
constinit TPalmLibraryUnit Unit{
    {"userdata.dll", "hskUserData: Unable to load userdata.dll", kProcedures,
     TPalmLibraryPlace::HotSyncFolder, TPalmLibraryMissing::PassedOver},
    __FILE__,
    __LINE__};

// Passes the function, not its result, so this call does not itself look the folder up.
void Initialize() {
  Unit.Start(&GetHotSyncPath);
}

// Clearing the path makes a later GetHotSyncPath search afresh.
void Finalize() noexcept {
  Unit.Stop();
  CachedHotSyncPath.clear();
}

}  // namespace hskUserData

void LoadUserData() {
  hskUserData::Unit.Load(&GetHotSyncPath);
}
