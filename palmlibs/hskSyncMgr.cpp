/*
 * Binds the Sync Manager library, through which a conduit reaches the handheld's databases and
 * records. The variables are defined in two groups, those with a signature first and the
 * address-only ones after them, while kProcedures alone decides the binding order. Unit loads
 * sync20.dll in a different way from the other units here, with the HotSync folder as current
 * folder. Initialize fills the variables and Finalize empties them, so calls belong between the
 * two.
 */
#include "palmlibs/hskSyncMgr.h"

#include "palmlibs/hskUserData.h"

// The variables of this first group carry a function type and can be called; moving one to the
// second group would break its callers at compile time.
TProcVar<TSyncRegisterConduit> SyncRegisterConduit{"SyncRegisterConduit"};
TProcVar<TSyncUnRegisterConduit> SyncUnRegisterConduit{"SyncUnRegisterConduit"};
TProcVar<TSyncOpenDB> SyncOpenDB{"SyncOpenDB"};
TProcVar<TSyncCloseDB> SyncCloseDB{"SyncCloseDB"};
TProcVar<TSyncDeleteDB> SyncDeleteDB{"SyncDeleteDB"};
TProcVar<TSyncCreateDB> SyncCreateDB{"SyncCreateDB"};
TProcVar<TSyncGetDBRecordCount> SyncGetDBRecordCount{"SyncGetDBRecordCount"};
// The three functions typed TSyncHandleOp share one signature but differ greatly in effect, from
// resetting an index to purging records. The compiler cannot catch a swapped name string here.
TProcVar<TSyncHandleOp> SyncResetRecordIndex{"SyncResetRecordIndex"};
TProcVar<TSyncHandleOp> SyncPurgeAllRecs{"SyncPurgeAllRecs"};
TProcVar<TSyncHandleOp> SyncPurgeDeletedRecs{"SyncPurgeDeletedRecs"};
// Reading, writing and deleting a record go through the same function type, so what a call does
// depends entirely on which name was bound.
TProcVar<TSyncRecordOp> SyncReadRecordByIndex{"SyncReadRecordByIndex"};
TProcVar<TSyncRecordOp> SyncReadRecordById{"SyncReadRecordById"};
TProcVar<TSyncRecordOp> SyncReadNextRecInCategory{"SyncReadNextRecInCategory"};
TProcVar<TSyncRecordOp> SyncReadNextModifiedRecInCategory{"SyncReadNextModifiedRecInCategory"};
TProcVar<TSyncRecordOp> SyncReadNextModifiedRec{"SyncReadNextModifiedRec"};
TProcVar<TSyncRecordOp> SyncWriteRec{"SyncWriteRec"};
TProcVar<TSyncRecordOp> SyncDeleteRec{"SyncDeleteRec"};
// The read and the write of the application info block share a type too; the direction lies in the
// name alone.
TProcVar<TSyncBlockOp> SyncReadDBAppInfoBlock{"SyncReadDBAppInfoBlock"};
TProcVar<TSyncBlockOp> SyncWriteDBAppInfoBlock{"SyncWriteDBAppInfoBlock"};
TProcVar<TSyncYieldCycles> SyncYieldCycles{"SyncYieldCycles"};

// This group is bound for presence and address only. A name here that the installed library lacks
// still stops the start-up, just like one that is called.
TProcVarUncalled SyncAddLogEntry{"SyncAddLogEntry"};
TProcVarUncalled SyncReadUserID{"SyncReadUserID"};
TProcVarUncalled SyncResetSyncFlags{"SyncResetSyncFlags"};
TProcVarUncalled SyncReadDBList{"SyncReadDBList"};
TProcVarUncalled SyncDeleteResourceRec{"SyncDeleteResourceRec"};
TProcVarUncalled SyncDeleteAllResourceRec{"SyncDeleteAllResourceRec"};
TProcVarUncalled SyncReadResRecordByIndex{"SyncReadResRecordByIndex"};
TProcVarUncalled SyncWriteResourceRec{"SyncWriteResourceRec"};
TProcVarUncalled SyncRebootSystem{"SyncRebootSystem"};
TProcVarUncalled SyncReadSystemInfo{"SyncReadSystemInfo"};
TProcVarUncalled SyncReadSingleCardInfo{"SyncReadSingleCardInfo"};
TProcVarUncalled SyncReadSysDateTime{"SyncReadSysDateTime"};
TProcVarUncalled SyncWriteSysDateTime{"SyncWriteSysDateTime"};
TProcVarUncalled SyncReadDBSortInfoBlock{"SyncReadDBSortInfoBlock"};
TProcVarUncalled SyncWriteDBSortInfoBlock{"SyncWriteDBSortInfoBlock"};
TProcVarUncalled SyncChangeCategory{"SyncChangeCategory"};
TProcVarUncalled SyncReadPositionXMap{"SyncReadPositionXMap"};
TProcVarUncalled SyncReadAppPreference{"SyncReadAppPreference"};
TProcVarUncalled SyncWriteAppPreference{"SyncWriteAppPreference"};
TProcVarUncalled SyncPurgeAllRecsInCategory{"SyncPurgeAllRecsInCategory"};
TProcVarUncalled SyncGetAPIVersion{"SyncGetAPIVersion"};
TProcVarUncalled SyncCallRemoteModule{"SyncCallRemoteModule"};
TProcVarUncalled SyncReadFeature{"SyncReadFeature"};
TProcVarUncalled SyncGetHHOSVersion{"SyncGetHHOSVersion"};
TProcVarUncalled SyncHostToHHWord{"SyncHostToHHWord"};
TProcVarUncalled SyncHHToHostWord{"SyncHHToHostWord"};
TProcVarUncalled SyncHostToHHDWord{"SyncHostToHHDWord"};
TProcVarUncalled SyncHHToHostDWord{"SyncHHToHostDWord"};
TProcVarUncalled SyncMaxRemoteRecSize{"SyncMaxRemoteRecSize"};
TProcVarUncalled SyncFindDbByName{"SyncFindDbByName"};
TProcVarUncalled SyncFindDbByTypeCreator{"SyncFindDbByTypeCreator"};
TProcVarUncalled SyncReadOpenDbInfo{"SyncReadOpenDbInfo"};
TProcVarUncalled SyncCloseDBEx{"SyncCloseDBEx"};
TProcVarUncalled SyncLoopBackTest{"SyncLoopBackTest"};

namespace {

// The order differs from the definitions above: SyncAddLogEntry, from the second group, is bound
// first. If SyncOpenDB, the fifth entry, were missing, the four before it would keep their
// addresses until Finalize and the later ones would not be looked up.
TProcVarBase* const kProcedures[] = {
    &SyncAddLogEntry,
    &SyncRegisterConduit,
    &SyncUnRegisterConduit,
    &SyncReadUserID,
    &SyncOpenDB,
    &SyncDeleteDB,
    &SyncCreateDB,
    &SyncCloseDB,
    &SyncGetDBRecordCount,
    &SyncPurgeDeletedRecs,
    &SyncPurgeAllRecs,
    &SyncResetSyncFlags,
    &SyncReadDBList,
    &SyncWriteRec,
    &SyncDeleteRec,
    &SyncDeleteResourceRec,
    &SyncDeleteAllResourceRec,
    &SyncReadRecordById,
    &SyncReadRecordByIndex,
    &SyncReadResRecordByIndex,
    &SyncReadNextModifiedRec,
    &SyncReadDBAppInfoBlock,
    &SyncWriteDBAppInfoBlock,
    &SyncWriteResourceRec,
    &SyncRebootSystem,
    &SyncReadSystemInfo,
    &SyncReadSingleCardInfo,
    &SyncReadSysDateTime,
    &SyncWriteSysDateTime,
    &SyncReadDBSortInfoBlock,
    &SyncWriteDBSortInfoBlock,
    &SyncChangeCategory,
    &SyncReadPositionXMap,
    &SyncYieldCycles,
    &SyncReadNextRecInCategory,
    &SyncReadNextModifiedRecInCategory,
    &SyncReadAppPreference,
    &SyncWriteAppPreference,
    &SyncResetRecordIndex,
    &SyncPurgeAllRecsInCategory,
    &SyncGetAPIVersion,
    &SyncCallRemoteModule,
    &SyncReadFeature,
    &SyncGetHHOSVersion,
    &SyncHostToHHWord,
    &SyncHHToHostWord,
    &SyncHostToHHDWord,
    &SyncHHToHostDWord,
    &SyncMaxRemoteRecSize,
    &SyncFindDbByName,
    &SyncFindDbByTypeCreator,
    &SyncReadOpenDbInfo,
    &SyncCloseDBEx,
    &SyncLoopBackTest,
};

}  // namespace

namespace hskSyncMgr {

// Uses the bare file name, so the system's search order decides which sync20.dll is found, and the
// HotSync folder takes part in it only while it is the current folder.
constinit TPalmLibraryUnit Unit{
    {"sync20.dll", "hskSyncMgr: Unable to load sync20.dll", kProcedures,
     TPalmLibraryPlace::HotSyncFolderAsCurrent, TPalmLibraryMissing::AbortsStartUp},
    __FILE__,
    __LINE__};

// The current folder of the whole process changes for the length of the load, so other threads
// should not rely on relative paths meanwhile.
void Initialize() {
  Unit.Start(&GetHotSyncPath);
}

// Clears the variables of both groups, whether or not the load had bound them all.
void Finalize() noexcept {
  Unit.Stop();
}

}  // namespace hskSyncMgr

// Does nothing when the library is loaded already, so the current folder is then not touched and
// the HotSync folder not looked up.
void LoadSyncMgr() {
  hskSyncMgr::Unit.Load(&GetHotSyncPath);
}
