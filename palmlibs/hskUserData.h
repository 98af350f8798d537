// The user data of the Palm desktop ("userdata.dll"): the desktop users and their folders, and the
// HotSync folder.
#pragma once

#include <cstdint>
#include <string>

#include "palmlibs/PalmLibrary.h"
#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

using TUmGetUserCount = std::int16_t(KVR_STDCALL*)();
using TUmGetUserID = std::int32_t(KVR_STDCALL*)(std::uint16_t index, std::uint32_t* userId);
using TUmGetUserDirectory = std::int32_t(KVR_STDCALL*)(std::uint32_t userId, char* buffer,
                                                       std::int16_t* size);
using TUmGetRootDirectory = std::int32_t(KVR_STDCALL*)(char* buffer, std::int16_t* size);

// Every name the library is bound by, in binding order; the ones this library calls have
// their signature, the others keep only their address.
extern TProcVarUncalled UmGetLibVersion;
extern TProcVar<TUmGetUserCount> UmGetUserCount;
extern TProcVar<TUmGetUserID> UmGetUserID;
extern TProcVarUncalled UmGetUserName;
extern TProcVar<TUmGetUserDirectory> UmGetUserDirectory;
extern TProcVarUncalled UmGetUserPassword;
extern TProcVarUncalled UmIsUserInstalled;
extern TProcVarUncalled UmIsUserProfile;
extern TProcVarUncalled UmSetUserName;
extern TProcVarUncalled UmSetUserDirectory;
extern TProcVarUncalled UmSetUserInstall;
extern TProcVarUncalled UmSetUserPermSyncPreferences;
extern TProcVarUncalled UmSetUserTempSyncPreferences;
extern TProcVarUncalled UmGetUserPermSyncPreferences;
extern TProcVarUncalled UmGetUserTempSyncPreferences;
extern TProcVarUncalled UmRemoveUserTempSyncPreferences;
extern TProcVarUncalled UmDeleteUserPermSyncPreferences;
extern TProcVarUncalled UmDeleteUserTempSyncPreferences;
extern TProcVarUncalled UmAddUser;
extern TProcVarUncalled UmDeleteUser;
extern TProcVar<TUmGetRootDirectory> UmGetRootDirectory;
extern TProcVarUncalled UmIsInstallMaskSet;
extern TProcVarUncalled UmClearInstallMask;
extern TProcVarUncalled UmSetInstallMask;
extern TProcVarUncalled UmGetString;
extern TProcVarUncalled UmSetString;
extern TProcVarUncalled UmGetInteger;
extern TProcVarUncalled UmSetInteger;
extern TProcVarUncalled UmDeleteKey;
extern TProcVarUncalled UmGetIDFromPath;
extern TProcVarUncalled UmGetIDFromName;
extern TProcVarUncalled UmSlotGetExpMgrVersion;
extern TProcVarUncalled UmSlotGetSlotCount;
extern TProcVarUncalled UmSlotGetInfo;
extern TProcVarUncalled UmSlotGetMediaType;
extern TProcVarUncalled UmSlotGetDisplayName;
extern TProcVarUncalled UmSlotGetInstallDirectory;

// Loads and binds the library unless it is loaded already.
void LoadUserData();

// The full file name of this conduit library, read into a 260-character buffer.
std::string ModuleFileName();

// The HotSync folder with a separator at its end, or empty when neither the user data beside this
// library nor the registry names one. A folder once found is kept in CachedHotSyncPath.
std::string GetHotSyncPath();

namespace hskUserData {
extern TPalmLibraryUnit Unit;
extern std::string CachedHotSyncPath;
void Initialize();
void Finalize() noexcept;
}  // namespace hskUserData
