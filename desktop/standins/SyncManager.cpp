// The stand-in Sync Manager, "sync20.dll": the Sync Manager operations over the handheld
// simulator, whose handheld is a folder of .pdb files. C calling convention.
//
// Beside the names of the Sync Manager it exports SyncSetHandheldFolder, through which the host
// program says which handheld folder the next HotSync reaches; until then, and after it was given
// an empty folder, every operation answers 16394 (communications not initialised).

#include <cstdint>
#include <memory>

#include "desktop/HandheldSimulator.h"
#include "desktop/standins/StandinLibrary.h"

namespace {

constexpr std::int32_t kNotSupported = 0x4001;

std::unique_ptr<THandheldSimulator>& CurrentHandheld() {
  static std::unique_ptr<THandheldSimulator> handheld;
  return handheld;
}

}  // namespace

// An operation of the Sync Manager, exported under its own name and carried out by the simulator.
#define KVR_SYNC_OPERATION(name, parameters, arguments)                                        \
  extern "C" KVR_EXPORT std::int32_t KVR_CDECL Export_##name parameters KVR_EXPORTED_AS(name); \
  extern "C" KVR_EXPORT std::int32_t KVR_CDECL Export_##name parameters {                      \
    return SimulatedSyncMgr::name arguments;                                                   \
  }

KVR_SYNC_OPERATION(SyncRegisterConduit, (std::uint32_t * conduitHandle), (conduitHandle))
KVR_SYNC_OPERATION(SyncUnRegisterConduit, (std::uint32_t conduitHandle), (conduitHandle))
KVR_SYNC_OPERATION(SyncOpenDB,
                   (const char* name, std::int32_t cardNum, std::uint8_t* handle,
                    std::uint8_t openMode),
                   (name, cardNum, handle, openMode))
KVR_SYNC_OPERATION(SyncCloseDB, (std::uint8_t handle), (handle))
KVR_SYNC_OPERATION(SyncDeleteDB, (const char* name, std::int32_t cardNum), (name, cardNum))
KVR_SYNC_OPERATION(SyncCreateDB, (TDbCreateInfo * info), (info))
KVR_SYNC_OPERATION(SyncGetDBRecordCount, (std::uint8_t handle, std::uint16_t* count),
                   (handle, count))
KVR_SYNC_OPERATION(SyncResetRecordIndex, (std::uint8_t handle), (handle))
KVR_SYNC_OPERATION(SyncPurgeAllRecs, (std::uint8_t handle), (handle))
KVR_SYNC_OPERATION(SyncPurgeDeletedRecs, (std::uint8_t handle), (handle))
KVR_SYNC_OPERATION(SyncReadRecordByIndex, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncReadRecordById, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncReadNextRecInCategory, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncReadNextModifiedRecInCategory, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncReadNextModifiedRec, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncWriteRec, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncDeleteRec, (TRawRecordInfo * record), (record))
KVR_SYNC_OPERATION(SyncReadDBAppInfoBlock, (std::uint8_t handle, TDbBlockInfo* block),
                   (handle, block))
KVR_SYNC_OPERATION(SyncWriteDBAppInfoBlock, (std::uint8_t handle, TDbBlockInfo* block),
                   (handle, block))
KVR_SYNC_OPERATION(SyncYieldCycles, (std::uint16_t maxMilliseconds), (maxMilliseconds))

// Makes `folder` the handheld of the HotSyncs from now on; null or empty: no handheld. A database
// left open on the previous handheld is closed first.
extern "C" KVR_EXPORT std::int32_t KVR_CDECL SyncSetHandheldFolder(const char* folder) {
  return Guarded(SYNCERR_DESKTOP_MEMORY, [&] {
    SimulatedSyncMgr::SetHandheld(nullptr);
    CurrentHandheld().reset();
    if (folder != nullptr && *folder != '\0') {
      CurrentHandheld() = std::make_unique<THandheldSimulator>(folder);
      SimulatedSyncMgr::SetHandheld(CurrentHandheld().get());
    }
    return SYNCERR_NONE;
  });
}

KVR_STANDIN_UNCALLED(SyncAddLogEntry, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadUserID, kNotSupported)
KVR_STANDIN_UNCALLED(SyncResetSyncFlags, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadDBList, kNotSupported)
KVR_STANDIN_UNCALLED(SyncDeleteResourceRec, kNotSupported)
KVR_STANDIN_UNCALLED(SyncDeleteAllResourceRec, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadResRecordByIndex, kNotSupported)
KVR_STANDIN_UNCALLED(SyncWriteResourceRec, kNotSupported)
KVR_STANDIN_UNCALLED(SyncRebootSystem, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadSystemInfo, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadSingleCardInfo, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadSysDateTime, kNotSupported)
KVR_STANDIN_UNCALLED(SyncWriteSysDateTime, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadDBSortInfoBlock, kNotSupported)
KVR_STANDIN_UNCALLED(SyncWriteDBSortInfoBlock, kNotSupported)
KVR_STANDIN_UNCALLED(SyncChangeCategory, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadPositionXMap, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadAppPreference, kNotSupported)
KVR_STANDIN_UNCALLED(SyncWriteAppPreference, kNotSupported)
KVR_STANDIN_UNCALLED(SyncPurgeAllRecsInCategory, kNotSupported)
KVR_STANDIN_UNCALLED(SyncGetAPIVersion, kNotSupported)
KVR_STANDIN_UNCALLED(SyncCallRemoteModule, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadFeature, kNotSupported)
KVR_STANDIN_UNCALLED(SyncGetHHOSVersion, kNotSupported)
KVR_STANDIN_UNCALLED(SyncHostToHHWord, kNotSupported)
KVR_STANDIN_UNCALLED(SyncHHToHostWord, kNotSupported)
KVR_STANDIN_UNCALLED(SyncHostToHHDWord, kNotSupported)
KVR_STANDIN_UNCALLED(SyncHHToHostDWord, kNotSupported)
KVR_STANDIN_UNCALLED(SyncMaxRemoteRecSize, kNotSupported)
KVR_STANDIN_UNCALLED(SyncFindDbByName, kNotSupported)
KVR_STANDIN_UNCALLED(SyncFindDbByTypeCreator, kNotSupported)
KVR_STANDIN_UNCALLED(SyncReadOpenDbInfo, kNotSupported)
KVR_STANDIN_UNCALLED(SyncCloseDBEx, kNotSupported)
KVR_STANDIN_UNCALLED(SyncLoopBackTest, kNotSupported)
