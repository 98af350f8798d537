// The handheld behind the Sync Manager: a folder holding one Palm database file per database,
// and the Sync Manager operations over it.
//
// The database named NAME is the file NAME.pdb in the folder. Every byte of the name that could
// mean something to a file system, or differ between them, is written as "%" and two upper-case
// hexadecimal digits: bytes below 32 and above 126 (so every code page 1252 letter beyond ASCII),
// and < > : " / \ | ? * %. A name whose part before its first "." and any blanks there is a
// device name of Windows (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, in any letter case)
// has its first character written that way too. So "DBConfKvrnd" is "DBConfKvrnd.pdb", "a/b" is
// "a%2Fb.pdb", "Notícias" is "Not%EDcias.pdb" and "CON" is "%43ON.pdb": a name never leaves the
// folder and every name has a file name of its own (where the file system ignores letter case,
// names that differ only in letter case share one).
//
// A database is read from its file when it is opened (its header and record list; its records'
// bytes as they are asked for, the file staying open until then) and written back when it is
// closed, only when something changed: the modification number then goes up by one and the
// modification date becomes the time of the close. A file is written whole into "FILE.tmp"
// beside it, which then replaces it, so a crash never leaves half a database. A file that cannot
// be read as a record database opens as 16388 (16398 for a resource database) and is left as it
// is; deleting it answers the same and leaves it too. A file that no longer gives a record's
// bytes while it is open fails that operation with 16405.
//
// One database is open at a time. Its next-record readings share one position, which opening
// and SyncResetRecordIndex set to the first record and which moves down with the records when one
// before it is deleted. Records marked deleted in a file are read like any other until they are
// purged; the show-secret bit of an open mode is accepted, and secret records are read either way.
// Every record written gets the dirty bit. No registration is needed for the database operations.
//
// The handheld has one memory card, 0. Results: 0 success; 16387 ($4003) no such database or
// record, and the end of a next-record reading; 268452867 a second open database; 16395 a
// database that exists already; 16393 a write to a database opened without write access or
// marked read-only; 16396 deleting the open database; 16397 a handle while no database is open;
// 16399 a handle that is not the open database's, an open mode without read or write, an invalid
// name or creation argument, a second registration or a wrong conduit handle; 16402 a buffer too
// small for the record or block; 16404 a 65536th record; 16405 a file that cannot be written; 16406
// no memory; 16407 a null pointer or a size that does not fit its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/PdbFile.h"
#include "palmlibs/hskSyncMgr.h"

// Palm result codes of the simulator beyond those of hskSyncMgr.h.
inline constexpr std::int32_t SYNCERR_OPEN_FAILED = 0x4004;
inline constexpr std::int32_t SYNCERR_READ_ONLY = 0x4009;
inline constexpr std::int32_t SYNCERR_NOT_INITIALIZED = 0x400A;
inline constexpr std::int32_t SYNCERR_ALREADY_EXISTS = 0x400B;
inline constexpr std::int32_t SYNCERR_ALREADY_OPEN = 0x400C;
inline constexpr std::int32_t SYNCERR_NONE_OPEN = 0x400D;
inline constexpr std::int32_t SYNCERR_WRONG_DB_TYPE = 0x400E;
inline constexpr std::int32_t SYNCERR_BAD_ARGUMENT = 0x400F;
inline constexpr std::int32_t SYNCERR_BUFFER_TOO_SMALL = 0x4012;
inline constexpr std::int32_t SYNCERR_STORAGE_FULL = 0x4014;
inline constexpr std::int32_t SYNCERR_HANDHELD_SYSTEM = 0x4015;
inline constexpr std::int32_t SYNCERR_DESKTOP_MEMORY = 0x4016;
inline constexpr std::int32_t SYNCERR_BAD_PARAMETER = 0x4017;

// The first record ID that a new database hands out.
inline constexpr std::uint32_t kFirstRecordID = 0x001001;

// The file name (without folder) of the database of that name.
std::string DatabaseFileName(std::string_view databaseName);

class THandheldSimulator {
 public:
  // Decides, before an operation, whether it fails: a nonzero answer is returned by that call,
  // which then does nothing. `callNumber` counts every call so far, this one included, from 1.
  using TFailure = std::function<std::int32_t(const char* operation, std::size_t callNumber)>;

  // The folder is only read from and written to by the operations; it must exist for a database
  // to be created.
  explicit THandheldSimulator(std::string folder);
  // A database still open is closed as SyncCloseDB closes it, errors dropped.
  ~THandheldSimulator();
  THandheldSimulator(const THandheldSimulator&) = delete;
  THandheldSimulator& operator=(const THandheldSimulator&) = delete;

  // The Sync Manager operations, with the arguments and results of hskSyncMgr.h.
  std::int32_t SyncRegisterConduit(std::uint32_t* conduitHandle);
  std::int32_t SyncUnRegisterConduit(std::uint32_t conduitHandle);
  std::int32_t SyncOpenDB(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                          std::uint8_t openMode);
  std::int32_t SyncCloseDB(std::uint8_t handle);
  std::int32_t SyncDeleteDB(const char* name, std::int32_t cardNum);
  std::int32_t SyncCreateDB(TDbCreateInfo* info);
  std::int32_t SyncGetDBRecordCount(std::uint8_t handle, std::uint16_t* count);
  std::int32_t SyncResetRecordIndex(std::uint8_t handle);
  std::int32_t SyncPurgeAllRecs(std::uint8_t handle);
  std::int32_t SyncPurgeDeletedRecs(std::uint8_t handle);
  std::int32_t SyncReadRecordByIndex(TRawRecordInfo* record);
  std::int32_t SyncReadRecordById(TRawRecordInfo* record);
  std::int32_t SyncReadNextRecInCategory(TRawRecordInfo* record);
  std::int32_t SyncReadNextModifiedRecInCategory(TRawRecordInfo* record);
  std::int32_t SyncReadNextModifiedRec(TRawRecordInfo* record);
  std::int32_t SyncWriteRec(TRawRecordInfo* record);
  std::int32_t SyncDeleteRec(TRawRecordInfo* record);
  std::int32_t SyncReadDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block);
  std::int32_t SyncWriteDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block);
  std::int32_t SyncYieldCycles(std::uint16_t maxMilliseconds);

  // For tests.
  const std::string& Folder() const noexcept { return folder_; }
  // The full file name of the database of that name.
  std::string DatabasePath(std::string_view databaseName) const;
  std::size_t OpenDatabaseCount() const noexcept { return open_ ? 1 : 0; }
  bool ConduitRegistered() const noexcept { return conduitHandle_ != 0; }
  // The name of every operation called, in order, failed calls included.
  const std::vector<std::string>& CallLog() const;
  std::size_t CallCount() const noexcept { return calls_.size(); }
  void ClearCallLog() noexcept {
    calls_.clear();
    callLog_.clear();
  }
  // An empty function lets every call through.
  void SetFailure(TFailure failure) { failure_ = std::move(failure); }

 private:
  // Where a record's bytes lie.
  struct TPlace {
    std::uint32_t Block = 0;
    std::uint32_t Size = 0;  // 0: the record has no bytes, and lies nowhere
    std::size_t Offset = 0;
  };
  struct TRecord {
    std::uint8_t Attributes = 0;
    std::uint8_t Category = 0;
    std::uint32_t ID = 0;
    std::uint64_t Order = 0;  // rises along the records, whatever is deleted between them
    TPlace Place;
  };
  // The bytes of the open database's records, in blocks of memory: windows of a quarter of a
  // megabyte of the file, each read when a record in it is first asked for (so that opening a
  // database reads only its header and record list, and a record's bytes are never copied out of
  // its window), and blocks filled with the bytes of records as they are written, one after the
  // other (so that a file is written from them in a few large pieces). A block goes once no
  // record's bytes lie in it; when the blocks of written records hold more than twice the bytes
  // still used, the records' bytes are copied together into new ones.
  class TRecordBytes {
   public:
    // Places the file's records in windows; the file stays open until they are read.
    std::vector<TPlace> TakeFile(std::ifstream file, const std::vector<TPdbRecordPlace>& records);
    // A copy of the bytes, placed after the ones written before.
    TPlace Add(std::span<const std::uint8_t> bytes);
    // The bytes at that place are no longer used.
    void Release(const TPlace& place);
    // Reads the window of a file's record when it was not read yet; raises EPdbError when the
    // file no longer gives its bytes.
    std::span<const std::uint8_t> Bytes(const TPlace& place);
    // Reads every window still used, and lets the file go.
    void ReadAll();
    void Clear();
    // Gives new places to the bytes of written records when their blocks hold too many unused
    // ones.
    void CompactIfWasteful(std::deque<TRecord>& records);

   private:
    struct TBlock {
      std::unique_ptr<std::uint8_t[]> Bytes;
      std::size_t Capacity = 0;  // of a block of written records; 0 for a window
      std::size_t Used = 0;      // its bytes, for a window
      std::size_t Records = 0;
      std::size_t FileOffset = 0;  // where a window lies in the file
    };
    void Read(TBlock& window);

    std::ifstream file_;
    std::vector<TBlock> blocks_;  // the windows, then the blocks of written records
    std::size_t windows_ = 0;
    std::size_t writtenCapacity_ = 0;
    std::size_t writtenUsed_ = 0;  // by records that still use their bytes
  };
  // The orders of the records by their IDs, in one table of slots: no allocation for each
  // record. Linear probing from the slot the ID names, so that IDs that follow each other lie
  // side by side; an erased entry leaves a mark that searches pass over, until the table is
  // built anew. Record IDs are never 0, which marks a free slot, and have 24 bits.
  class TOrders {
   public:
    std::optional<std::uint64_t> Find(std::uint32_t id) const;
    bool Contains(std::uint32_t id) const { return Find(id).has_value(); }
    // `id` is not in the table yet.
    void Insert(std::uint32_t id, std::uint64_t order);
    void Erase(std::uint32_t id);
    void Clear();

   private:
    static constexpr std::uint32_t kErased = 0xFFFFFFFF;
    struct TSlot {
      std::uint32_t ID = 0;
      std::uint64_t Order = 0;
    };
    const TSlot* Slot(std::uint32_t id) const;  // the entry's slot, or none

    std::vector<TSlot> slots_;
    std::size_t count_ = 0;
    std::size_t erased_ = 0;
  };
  struct TOpenDatabase {
    std::uint8_t Handle = 0;
    std::string Path;
    bool Writable = false;
    bool Changed = false;  // it differs from its file
    TPdbHeader Header;
    // Deleting at either end, as emptying a database does, moves no other record.
    std::deque<TRecord> Records;
    TOrders Orders;
    std::uint64_t NextOrder = 0;
    TRecordBytes Bytes;
    std::size_t NextIndex = 0;  // where the next-record reads go on
  };
  enum class TNextReading { InCategory, Modified, ModifiedInCategory };

  template <typename Body>
  std::int32_t Perform(const char* operation, Body body) noexcept;

  std::int32_t Open(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                    std::uint8_t openMode);
  std::int32_t Close(std::uint8_t handle);
  std::int32_t Delete(const char* name, std::int32_t cardNum);
  std::int32_t Create(TDbCreateInfo* info);
  std::int32_t ReadByIndex(TRawRecordInfo* record);
  std::int32_t ReadById(TRawRecordInfo* record);
  std::int32_t ReadNext(TRawRecordInfo* record, TNextReading reading);
  std::int32_t Write(TRawRecordInfo* record);
  std::int32_t DeleteRecord(TRawRecordInfo* record);
  std::int32_t ReadAppInfo(std::uint8_t handle, TDbBlockInfo* block);
  std::int32_t WriteAppInfo(std::uint8_t handle, TDbBlockInfo* block);

  // 0 when `handle` is the open database's, else the code for it.
  std::int32_t CheckHandle(std::uint8_t handle) const;
  std::int32_t CheckWritable(std::uint8_t handle) const;
  std::uint8_t NextHandle();
  std::uint32_t NextRecordID();
  std::optional<std::size_t> FindRecord(std::int32_t id) const;
  std::span<const std::uint8_t> BytesOf(const TRecord& record);
  void RemoveRecordAt(std::size_t index);
  // Copies the record at `index` into the block, or answers the buffer-too-small code.
  std::int32_t Deliver(std::size_t index, TRawRecordInfo* record);

  std::string folder_;
  std::optional<TOpenDatabase> open_;
  std::uint8_t lastHandle_ = 0;
  std::uint32_t conduitHandle_ = 0;
  std::uint32_t lastConduitHandle_ = 0;
  // The operations' names as they are called (every name is a literal, so a long run of calls
  // costs no more than a pointer each), and as texts once they are asked for.
  std::vector<const char*> calls_;
  mutable std::vector<std::string> callLog_;
  TFailure failure_;
};

// The Sync Manager operations as free functions with the signatures of hskSyncMgr.h, forwarding
// to the simulator made current by SetHandheld. They never let an exception out; without a
// current simulator they answer 16394 (communications not initialised).
namespace SimulatedSyncMgr {

// Makes `handheld` (or none) current and gives the one that was current.
THandheldSimulator* SetHandheld(THandheldSimulator* handheld) noexcept;
THandheldSimulator* Handheld() noexcept;

std::int32_t KVR_CDECL SyncRegisterConduit(std::uint32_t* conduitHandle);
std::int32_t KVR_CDECL SyncUnRegisterConduit(std::uint32_t conduitHandle);
std::int32_t KVR_CDECL SyncOpenDB(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                  std::uint8_t openMode);
std::int32_t KVR_CDECL SyncCloseDB(std::uint8_t handle);
std::int32_t KVR_CDECL SyncDeleteDB(const char* name, std::int32_t cardNum);
std::int32_t KVR_CDECL SyncCreateDB(TDbCreateInfo* info);
std::int32_t KVR_CDECL SyncGetDBRecordCount(std::uint8_t handle, std::uint16_t* count);
std::int32_t KVR_CDECL SyncResetRecordIndex(std::uint8_t handle);
std::int32_t KVR_CDECL SyncPurgeAllRecs(std::uint8_t handle);
std::int32_t KVR_CDECL SyncPurgeDeletedRecs(std::uint8_t handle);
std::int32_t KVR_CDECL SyncReadRecordByIndex(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncReadRecordById(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncReadNextRecInCategory(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncReadNextModifiedRecInCategory(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncReadNextModifiedRec(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncWriteRec(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncDeleteRec(TRawRecordInfo* record);
std::int32_t KVR_CDECL SyncReadDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block);
std::int32_t KVR_CDECL SyncWriteDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block);
std::int32_t KVR_CDECL SyncYieldCycles(std::uint16_t maxMilliseconds);

}  // namespace SimulatedSyncMgr

// Points every Sync Manager procedure variable of hskSyncMgr at one simulator over `folder` for
// as long as it lives, and gives back the previous values (and the previous current simulator)
// when it ends. Defined here, in the header, so that the simulator's own code does not need the
// procedure variables: a library that exports the simulator links without them.
class TSimulatedSyncManager {
 public:
  explicit TSimulatedSyncManager(std::string folder);
  ~TSimulatedSyncManager();
  TSimulatedSyncManager(const TSimulatedSyncManager&) = delete;
  TSimulatedSyncManager& operator=(const TSimulatedSyncManager&) = delete;

  THandheldSimulator& Handheld() noexcept { return handheld_; }

 private:
  static constexpr std::size_t kOperations = 20;

  THandheldSimulator handheld_;
  THandheldSimulator* previousHandheld_;
  TProcVarBase* variables_[kOperations];
  TProcAddress previous_[kOperations];
};

inline TSimulatedSyncManager::TSimulatedSyncManager(std::string folder)
    : handheld_(std::move(folder)),
      previousHandheld_(SimulatedSyncMgr::SetHandheld(&handheld_)),
      variables_{&::SyncRegisterConduit,
                 &::SyncUnRegisterConduit,
                 &::SyncOpenDB,
                 &::SyncCloseDB,
                 &::SyncDeleteDB,
                 &::SyncCreateDB,
                 &::SyncGetDBRecordCount,
                 &::SyncResetRecordIndex,
                 &::SyncPurgeAllRecs,
                 &::SyncPurgeDeletedRecs,
                 &::SyncReadRecordByIndex,
                 &::SyncReadRecordById,
                 &::SyncReadNextRecInCategory,
                 &::SyncReadNextModifiedRecInCategory,
                 &::SyncReadNextModifiedRec,
                 &::SyncWriteRec,
                 &::SyncDeleteRec,
                 &::SyncReadDBAppInfoBlock,
                 &::SyncWriteDBAppInfoBlock,
                 &::SyncYieldCycles},
      previous_{} {
  for (std::size_t i = 0; i < kOperations; ++i) previous_[i] = variables_[i]->Address();
  ::SyncRegisterConduit = &SimulatedSyncMgr::SyncRegisterConduit;
  ::SyncUnRegisterConduit = &SimulatedSyncMgr::SyncUnRegisterConduit;
  ::SyncOpenDB = &SimulatedSyncMgr::SyncOpenDB;
  ::SyncCloseDB = &SimulatedSyncMgr::SyncCloseDB;
  ::SyncDeleteDB = &SimulatedSyncMgr::SyncDeleteDB;
  ::SyncCreateDB = &SimulatedSyncMgr::SyncCreateDB;
  ::SyncGetDBRecordCount = &SimulatedSyncMgr::SyncGetDBRecordCount;
  ::SyncResetRecordIndex = &SimulatedSyncMgr::SyncResetRecordIndex;
  ::SyncPurgeAllRecs = &SimulatedSyncMgr::SyncPurgeAllRecs;
  ::SyncPurgeDeletedRecs = &SimulatedSyncMgr::SyncPurgeDeletedRecs;
  ::SyncReadRecordByIndex = &SimulatedSyncMgr::SyncReadRecordByIndex;
  ::SyncReadRecordById = &SimulatedSyncMgr::SyncReadRecordById;
  ::SyncReadNextRecInCategory = &SimulatedSyncMgr::SyncReadNextRecInCategory;
  ::SyncReadNextModifiedRecInCategory = &SimulatedSyncMgr::SyncReadNextModifiedRecInCategory;
  ::SyncReadNextModifiedRec = &SimulatedSyncMgr::SyncReadNextModifiedRec;
  ::SyncWriteRec = &SimulatedSyncMgr::SyncWriteRec;
  ::SyncDeleteRec = &SimulatedSyncMgr::SyncDeleteRec;
  ::SyncReadDBAppInfoBlock = &SimulatedSyncMgr::SyncReadDBAppInfoBlock;
  ::SyncWriteDBAppInfoBlock = &SimulatedSyncMgr::SyncWriteDBAppInfoBlock;
  ::SyncYieldCycles = &SimulatedSyncMgr::SyncYieldCycles;
}

inline TSimulatedSyncManager::~TSimulatedSyncManager() {
  for (std::size_t i = 0; i < kOperations; ++i) variables_[i]->Bind(previous_[i]);
  SimulatedSyncMgr::SetHandheld(previousHandheld_);
}
