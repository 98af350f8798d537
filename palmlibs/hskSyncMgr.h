// The Sync Manager of the Palm desktop ("sync20.dll"): the records it exchanges and the
// operations the conduit calls, as procedure variables in the C calling convention.
#pragma once

#include <cstddef>
#include <cstdint>

#include "palmlibs/PalmLibrary.h"
#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

#pragma pack(push, 1)

// One record read, written or deleted. Reads pass a buffer of 65000 bytes in `Buffer` with
// `BufferSize` 65000; `RecordSize` tells how many bytes were placed.
struct TRawRecordInfo {
  std::uint8_t FileHandle;
  std::int32_t RecordID;
  std::uint16_t RecordIndex;
  std::uint8_t Attributes;
  std::uint16_t CategoryID;  // reads use its low byte
  std::uint32_t ConduitID;
  std::uint32_t RecordSize;
  std::uint16_t BufferSize;
  std::uint8_t* Buffer;
  std::uint32_t Reserved;
};

// The creation of a database; zeroed before it is filled. Creator and type are numbers whose
// most significant byte is the first character.
struct TDbCreateInfo {
  std::uint8_t FileHandle;  // out: the new database, left open
  std::uint32_t Creator;
  std::uint32_t Flags;
  std::uint8_t CardNumber;
  char Name[32];  // up to 31 characters, zero-filled
  std::uint32_t DbType;
  std::uint16_t Version;
  std::uint32_t Reserved;
};

// A database's AppInfo block.
struct TDbBlockInfo {
  char Name[32];  // not set
  std::uint16_t BufferSize;
  std::uint16_t BytesRead;
  std::uint8_t* Buffer;
  std::uint32_t Reserved;
};

#pragma pack(pop)

#if defined(_WIN32) && defined(__i386__)
// The 32-bit target exchanges these records with the real Sync Manager: the layout is exact.
static_assert(sizeof(TRawRecordInfo) == 28);
static_assert(offsetof(TRawRecordInfo, RecordID) == 1);
static_assert(offsetof(TRawRecordInfo, RecordIndex) == 5);
static_assert(offsetof(TRawRecordInfo, Attributes) == 7);
static_assert(offsetof(TRawRecordInfo, CategoryID) == 8);
static_assert(offsetof(TRawRecordInfo, ConduitID) == 10);
static_assert(offsetof(TRawRecordInfo, RecordSize) == 14);
static_assert(offsetof(TRawRecordInfo, BufferSize) == 18);
static_assert(offsetof(TRawRecordInfo, Buffer) == 20);
static_assert(offsetof(TRawRecordInfo, Reserved) == 24);
static_assert(sizeof(TDbCreateInfo) == 52);
static_assert(offsetof(TDbCreateInfo, Creator) == 1);
static_assert(offsetof(TDbCreateInfo, Flags) == 5);
static_assert(offsetof(TDbCreateInfo, CardNumber) == 9);
static_assert(offsetof(TDbCreateInfo, Name) == 10);
static_assert(offsetof(TDbCreateInfo, DbType) == 42);
static_assert(offsetof(TDbCreateInfo, Version) == 46);
static_assert(offsetof(TDbCreateInfo, Reserved) == 48);
static_assert(sizeof(TDbBlockInfo) == 44);
static_assert(offsetof(TDbBlockInfo, BufferSize) == 32);
static_assert(offsetof(TDbBlockInfo, BytesRead) == 34);
static_assert(offsetof(TDbBlockInfo, Buffer) == 36);
static_assert(offsetof(TDbBlockInfo, Reserved) == 40);
#endif

// Result codes the callers test for themselves.
inline constexpr std::int32_t SYNCERR_NONE = 0;
inline constexpr std::int32_t SYNCERR_NOT_FOUND = 0x4003;
inline constexpr std::int32_t SYNCERR_TOO_MANY_OPEN_FILES = 0x10004403;

// Open modes of SyncOpenDB.
inline constexpr std::uint8_t eDbRead = 0x80;
inline constexpr std::uint8_t eDbWrite = 0x40;
inline constexpr std::uint8_t eDbShowSecret = 0x10;

// Size of every read buffer.
inline constexpr std::uint16_t SYNC_READ_BUFFER_SIZE = 65000;

using TSyncRegisterConduit = std::int32_t(KVR_CDECL*)(std::uint32_t* conduitHandle);
using TSyncUnRegisterConduit = std::int32_t(KVR_CDECL*)(std::uint32_t conduitHandle);
using TSyncOpenDB = std::int32_t(KVR_CDECL*)(const char* name, std::int32_t cardNum,
                                             std::uint8_t* handle, std::uint8_t openMode);
using TSyncCloseDB = std::int32_t(KVR_CDECL*)(std::uint8_t handle);
using TSyncDeleteDB = std::int32_t(KVR_CDECL*)(const char* name, std::int32_t cardNum);
using TSyncCreateDB = std::int32_t(KVR_CDECL*)(TDbCreateInfo* info);
using TSyncGetDBRecordCount = std::int32_t(KVR_CDECL*)(std::uint8_t handle, std::uint16_t* count);
using TSyncHandleOp = std::int32_t(KVR_CDECL*)(std::uint8_t handle);
using TSyncRecordOp = std::int32_t(KVR_CDECL*)(TRawRecordInfo* record);
using TSyncBlockOp = std::int32_t(KVR_CDECL*)(std::uint8_t handle, TDbBlockInfo* block);
using TSyncYieldCycles = std::int32_t(KVR_CDECL*)(std::uint16_t maxMilliseconds);

extern TProcVar<TSyncRegisterConduit> SyncRegisterConduit;
extern TProcVar<TSyncUnRegisterConduit> SyncUnRegisterConduit;
extern TProcVar<TSyncOpenDB> SyncOpenDB;
extern TProcVar<TSyncCloseDB> SyncCloseDB;
extern TProcVar<TSyncDeleteDB> SyncDeleteDB;
extern TProcVar<TSyncCreateDB> SyncCreateDB;
extern TProcVar<TSyncGetDBRecordCount> SyncGetDBRecordCount;
extern TProcVar<TSyncHandleOp> SyncResetRecordIndex;
extern TProcVar<TSyncHandleOp> SyncPurgeAllRecs;
extern TProcVar<TSyncHandleOp> SyncPurgeDeletedRecs;
extern TProcVar<TSyncRecordOp> SyncReadRecordByIndex;
extern TProcVar<TSyncRecordOp> SyncReadRecordById;
extern TProcVar<TSyncRecordOp> SyncReadNextRecInCategory;
extern TProcVar<TSyncRecordOp> SyncReadNextModifiedRecInCategory;
extern TProcVar<TSyncRecordOp> SyncReadNextModifiedRec;
extern TProcVar<TSyncRecordOp> SyncWriteRec;
extern TProcVar<TSyncRecordOp> SyncDeleteRec;
extern TProcVar<TSyncBlockOp> SyncReadDBAppInfoBlock;
extern TProcVar<TSyncBlockOp> SyncWriteDBAppInfoBlock;
extern TProcVar<TSyncYieldCycles> SyncYieldCycles;

// The other names the library is bound by; nothing calls them.
extern TProcVarUncalled SyncAddLogEntry;
extern TProcVarUncalled SyncReadUserID;
extern TProcVarUncalled SyncResetSyncFlags;
extern TProcVarUncalled SyncReadDBList;
extern TProcVarUncalled SyncDeleteResourceRec;
extern TProcVarUncalled SyncDeleteAllResourceRec;
extern TProcVarUncalled SyncReadResRecordByIndex;
extern TProcVarUncalled SyncWriteResourceRec;
extern TProcVarUncalled SyncRebootSystem;
extern TProcVarUncalled SyncReadSystemInfo;
extern TProcVarUncalled SyncReadSingleCardInfo;
extern TProcVarUncalled SyncReadSysDateTime;
extern TProcVarUncalled SyncWriteSysDateTime;
extern TProcVarUncalled SyncReadDBSortInfoBlock;
extern TProcVarUncalled SyncWriteDBSortInfoBlock;
extern TProcVarUncalled SyncChangeCategory;
extern TProcVarUncalled SyncReadPositionXMap;
extern TProcVarUncalled SyncReadAppPreference;
extern TProcVarUncalled SyncWriteAppPreference;
extern TProcVarUncalled SyncPurgeAllRecsInCategory;
extern TProcVarUncalled SyncGetAPIVersion;
extern TProcVarUncalled SyncCallRemoteModule;
extern TProcVarUncalled SyncReadFeature;
extern TProcVarUncalled SyncGetHHOSVersion;
extern TProcVarUncalled SyncHostToHHWord;
extern TProcVarUncalled SyncHHToHostWord;
extern TProcVarUncalled SyncHostToHHDWord;
extern TProcVarUncalled SyncHHToHostDWord;
extern TProcVarUncalled SyncMaxRemoteRecSize;
extern TProcVarUncalled SyncFindDbByName;
extern TProcVarUncalled SyncFindDbByTypeCreator;
extern TProcVarUncalled SyncReadOpenDbInfo;
extern TProcVarUncalled SyncCloseDBEx;
extern TProcVarUncalled SyncLoopBackTest;

// Loads "sync20.dll" by its bare name while the HotSync folder is the current folder, and binds
// it, unless it is loaded already.
void LoadSyncMgr();

namespace hskSyncMgr {
extern TPalmLibraryUnit Unit;
void Initialize();
void Finalize() noexcept;
}  // namespace hskSyncMgr
