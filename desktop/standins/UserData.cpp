// The stand-in user data, "userdata.dll": the desktop's users and their folders, kept in the
// desktop folder's Users.ini, and the root folder of the HotSync installation (the desktop folder).
// Standard Windows calling convention.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/standins/StandinLibrary.h"

extern "C" {

// The number of desktop users; 0 when the users cannot be read.
KVR_EXPORT std::int16_t KVR_STDCALL UmGetUserCount() {
  return static_cast<std::int16_t>(Guarded(0, [] {
    const std::size_t count = ThisDesktop().Users().size();
    return static_cast<std::int32_t>(count > 0x7FFF ? 0x7FFF : count);
  }));
}

// The ID of the user at `index`, counted from 0.
KVR_EXPORT std::int32_t KVR_STDCALL UmGetUserID(std::uint16_t index, std::uint32_t* userId) {
  return Guarded(kStandinCannotAccess, [&] {
    if (userId == nullptr) return kStandinInvalidPointer;
    const std::vector<TDesktopUser> users = ThisDesktop().Users();
    if (index >= users.size()) return kStandinIndexOutOfRange;
    *userId = users[index].ID;
    return kStandinNone;
  });
}

// The user's folder, relative to the core folder.
KVR_EXPORT std::int32_t KVR_STDCALL UmGetUserDirectory(std::uint32_t userId, char* buffer,
                                                       std::int16_t* size) {
  return Guarded(kStandinCannotAccess, [&] {
    for (const TDesktopUser& user : ThisDesktop().Users()) {
      if (user.ID == userId) return AnswerText(user.Directory, buffer, size);
    }
    return kStandinNotFound;
  });
}

// The folder of the HotSync installation, written without a separator at its end.
KVR_EXPORT std::int32_t KVR_STDCALL UmGetRootDirectory(char* buffer, std::int16_t* size) {
  return Guarded(kStandinCannotAccess, [&] {
    std::string folder = ThisDesktop().Folder();
    if (folder.size() > 1) folder.pop_back();
    return AnswerText(folder, buffer, size);
  });
}

}  // extern "C"

KVR_STANDIN_UNCALLED(UmGetLibVersion, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserPassword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmIsUserInstalled, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmIsUserProfile, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserDirectory, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserInstall, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserPermSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserTempSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserPermSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserTempSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmRemoveUserTempSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteUserPermSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteUserTempSyncPreferences, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmAddUser, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteUser, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmIsInstallMaskSet, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmClearInstallMask, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetInstallMask, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetInteger, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSetInteger, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteKey, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetIDFromPath, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmGetIDFromName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetExpMgrVersion, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetSlotCount, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetInfo, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetMediaType, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetDisplayName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetInstallDirectory, kStandinNotSupported)
