// The stand-in user data, "userdata.dll": the desktop's users and their folders, kept in the
// desktop folder's Users.ini, and the root folder of the HotSync installation (the desktop folder).
// Standard Windows calling convention.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/standins/StandinLibrary.h"

namespace {

constexpr std::int32_t kNone = 0;
constexpr std::int32_t kCannotAccess = -1006;
constexpr std::int32_t kIndexOutOfRange = -1001;
constexpr std::int32_t kNoSuchUser = -1003;
constexpr std::int32_t kBufferTooSmall = -1010;
constexpr std::int32_t kInvalidPointer = -1013;
constexpr std::int32_t kNotSupported = -1017;

std::int32_t AnswerText(const std::string& text, char* buffer, const std::int16_t* size) {
  if (buffer == nullptr || size == nullptr) return kInvalidPointer;
  if (*size < 0 || !CopyToBuffer(text, buffer, static_cast<std::size_t>(*size))) {
    return kBufferTooSmall;
  }
  return kNone;
}

}  // namespace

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
  return Guarded(kCannotAccess, [&] {
    if (userId == nullptr) return kInvalidPointer;
    const std::vector<TDesktopUser> users = ThisDesktop().Users();
    if (index >= users.size()) return kIndexOutOfRange;
    *userId = users[index].ID;
    return kNone;
  });
}

// The user's folder, relative to the core folder.
KVR_EXPORT std::int32_t KVR_STDCALL UmGetUserDirectory(std::uint32_t userId, char* buffer,
                                                       std::int16_t* size) {
  return Guarded(kCannotAccess, [&] {
    for (const TDesktopUser& user : ThisDesktop().Users()) {
      if (user.ID == userId) return AnswerText(user.Directory, buffer, size);
    }
    return kNoSuchUser;
  });
}

// The folder of the HotSync installation, written without a separator at its end.
KVR_EXPORT std::int32_t KVR_STDCALL UmGetRootDirectory(char* buffer, std::int16_t* size) {
  return Guarded(kCannotAccess, [&] {
    std::string folder = ThisDesktop().Folder();
    if (folder.size() > 1) folder.pop_back();
    return AnswerText(folder, buffer, size);
  });
}

}  // extern "C"

KVR_STANDIN_UNCALLED(UmGetLibVersion, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserName, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserPassword, kNotSupported)
KVR_STANDIN_UNCALLED(UmIsUserInstalled, kNotSupported)
KVR_STANDIN_UNCALLED(UmIsUserProfile, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserName, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserDirectory, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserInstall, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserPermSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetUserTempSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserPermSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetUserTempSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmRemoveUserTempSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteUserPermSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteUserTempSyncPreferences, kNotSupported)
KVR_STANDIN_UNCALLED(UmAddUser, kNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteUser, kNotSupported)
KVR_STANDIN_UNCALLED(UmIsInstallMaskSet, kNotSupported)
KVR_STANDIN_UNCALLED(UmClearInstallMask, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetInstallMask, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetString, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetString, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetInteger, kNotSupported)
KVR_STANDIN_UNCALLED(UmSetInteger, kNotSupported)
KVR_STANDIN_UNCALLED(UmDeleteKey, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetIDFromPath, kNotSupported)
KVR_STANDIN_UNCALLED(UmGetIDFromName, kNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetExpMgrVersion, kNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetSlotCount, kNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetInfo, kNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetMediaType, kNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetDisplayName, kNotSupported)
KVR_STANDIN_UNCALLED(UmSlotGetInstallDirectory, kNotSupported)
