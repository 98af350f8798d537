#include "desktop/HandheldSimulator.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Windows takes these names, before any extension and trailing blanks, for devices.
bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

bool NeedsEscape(unsigned char c) {
  return c < 32 || c > 126 || std::strchr("<>:\"/\\|?*%", c) != nullptr;
}

// A name as the Sync Manager receives it: 1 to 31 characters.
bool IsValidName(std::string_view name) {
  return !name.empty() && name.size() <= pdbMaxNameLength;
}

// The name in a zero-terminated text, reading no further than `limit` characters; none when no
// zero byte comes within them.
std::optional<std::string> NameFrom(const char* text, std::size_t limit) {
  for (std::size_t length = 0; length < limit; ++length) {
    if (text[length] == '\0') return std::string(text, length);
  }
  return std::nullopt;
}

// The bytes of a buffer that the caller has checked to be present when `size` is not 0.
TPdbBytes BytesOf(const std::uint8_t* buffer, std::size_t size) {
  return size == 0 ? TPdbBytes() : TPdbBytes(buffer, buffer + size);
}

std::optional<TPdbBytes> ReadFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::path(path), error)) return std::nullopt;
  std::ifstream in(fs::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  TPdbBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes the file whole beside its place and then puts it there; false when it cannot be
// written, which leaves any file that stood there as it was.
bool WriteFile(const std::string& path, const TPdbBytes& bytes) {
  const fs::path target(path);
  const fs::path temporary(path + ".tmp");
  std::error_code error;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      out.close();
    }
    if (!out) {
      fs::remove(temporary, error);
      return false;
    }
  }
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(fs::path(path), error));
}

}  // namespace

std::string DatabaseFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const bool device = IsDeviceName(name);
  std::string file;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (NeedsEscape(c) || (i == 0 && device)) {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    } else {
      file += static_cast<char>(c);
    }
  }
  return file + ".pdb";
}

THandheldSimulator::THandheldSimulator(std::string folder) : folder_(std::move(folder)) {}

THandheldSimulator::~THandheldSimulator() {
  try {
    if (open_) Close(open_->Handle);
  } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor reports nothing
  }
}

std::string THandheldSimulator::DatabasePath(std::string_view databaseName) const {
  return (fs::path(folder_) / DatabaseFileName(databaseName)).string();
}

template <typename Body>
std::int32_t THandheldSimulator::Perform(const char* operation, Body body) noexcept {
  try {
    callLog_.emplace_back(operation);
    if (failure_) {
      if (const std::int32_t code = failure_(operation, callLog_.size())) return code;
    }
    return body();
  } catch (const std::bad_alloc&) {
    return SYNCERR_DESKTOP_MEMORY;
  } catch (...) {
    return SYNCERR_HANDHELD_SYSTEM;
  }
}

// --- Conduit registration ---

std::int32_t THandheldSimulator::SyncRegisterConduit(std::uint32_t* conduitHandle) {
  return Perform("SyncRegisterConduit", [&] {
    if (conduitHandle == nullptr) return SYNCERR_BAD_PARAMETER;
    if (conduitHandle_ != 0) return SYNCERR_BAD_ARGUMENT;
    if (++lastConduitHandle_ == 0) lastConduitHandle_ = 1;
    conduitHandle_ = lastConduitHandle_;
    *conduitHandle = conduitHandle_;
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncUnRegisterConduit(std::uint32_t conduitHandle) {
  return Perform("SyncUnRegisterConduit", [&] {
    if (conduitHandle_ == 0 || conduitHandle != conduitHandle_) return SYNCERR_BAD_ARGUMENT;
    conduitHandle_ = 0;
    return SYNCERR_NONE;
  });
}

// --- Databases ---

std::int32_t THandheldSimulator::SyncOpenDB(const char* name, std::int32_t cardNum,
                                            std::uint8_t* handle, std::uint8_t openMode) {
  return Perform("SyncOpenDB", [&] { return Open(name, cardNum, handle, openMode); });
}

std::int32_t THandheldSimulator::SyncCloseDB(std::uint8_t handle) {
  return Perform("SyncCloseDB", [&] { return Close(handle); });
}

std::int32_t THandheldSimulator::SyncDeleteDB(const char* name, std::int32_t cardNum) {
  return Perform("SyncDeleteDB", [&] { return Delete(name, cardNum); });
}

std::int32_t THandheldSimulator::SyncCreateDB(TDbCreateInfo* info) {
  return Perform("SyncCreateDB", [&] { return Create(info); });
}

std::int32_t THandheldSimulator::SyncGetDBRecordCount(std::uint8_t handle, std::uint16_t* count) {
  return Perform("SyncGetDBRecordCount", [&] {
    if (count == nullptr) return SYNCERR_BAD_PARAMETER;
    if (const std::int32_t code = CheckHandle(handle)) return code;
    *count = static_cast<std::uint16_t>(open_->Database.Records.size());
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncResetRecordIndex(std::uint8_t handle) {
  return Perform("SyncResetRecordIndex", [&] {
    if (const std::int32_t code = CheckHandle(handle)) return code;
    open_->NextIndex = 0;
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncPurgeAllRecs(std::uint8_t handle) {
  return Perform("SyncPurgeAllRecs", [&] {
    if (const std::int32_t code = CheckWritable(handle)) return code;
    open_->Database.Records.clear();
    open_->RecordIDs.clear();
    open_->NextIndex = 0;
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncPurgeDeletedRecs(std::uint8_t handle) {
  return Perform("SyncPurgeDeletedRecs", [&] {
    if (const std::int32_t code = CheckWritable(handle)) return code;
    for (std::size_t i = open_->Database.Records.size(); i-- > 0;) {
      if (open_->Database.Records[i].Attributes & pdbRecAttrDelete) RemoveRecordAt(i);
    }
    return SYNCERR_NONE;
  });
}

// --- Records ---

std::int32_t THandheldSimulator::SyncReadRecordByIndex(TRawRecordInfo* record) {
  return Perform("SyncReadRecordByIndex", [&] { return ReadByIndex(record); });
}

std::int32_t THandheldSimulator::SyncReadRecordById(TRawRecordInfo* record) {
  return Perform("SyncReadRecordById", [&] { return ReadById(record); });
}

std::int32_t THandheldSimulator::SyncReadNextRecInCategory(TRawRecordInfo* record) {
  return Perform("SyncReadNextRecInCategory",
                 [&] { return ReadNext(record, TNextReading::InCategory); });
}

std::int32_t THandheldSimulator::SyncReadNextModifiedRecInCategory(TRawRecordInfo* record) {
  return Perform("SyncReadNextModifiedRecInCategory",
                 [&] { return ReadNext(record, TNextReading::ModifiedInCategory); });
}

std::int32_t THandheldSimulator::SyncReadNextModifiedRec(TRawRecordInfo* record) {
  return Perform("SyncReadNextModifiedRec",
                 [&] { return ReadNext(record, TNextReading::Modified); });
}

std::int32_t THandheldSimulator::SyncWriteRec(TRawRecordInfo* record) {
  return Perform("SyncWriteRec", [&] { return Write(record); });
}

std::int32_t THandheldSimulator::SyncDeleteRec(TRawRecordInfo* record) {
  return Perform("SyncDeleteRec", [&] { return DeleteRecord(record); });
}

// --- AppInfo block, yielding ---

std::int32_t THandheldSimulator::SyncReadDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Perform("SyncReadDBAppInfoBlock", [&] { return ReadAppInfo(handle, block); });
}

std::int32_t THandheldSimulator::SyncWriteDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Perform("SyncWriteDBAppInfoBlock", [&] { return WriteAppInfo(handle, block); });
}

std::int32_t THandheldSimulator::SyncYieldCycles(std::uint16_t /*maxMilliseconds*/) {
  return Perform("SyncYieldCycles", [] { return SYNCERR_NONE; });
}

// --- The work of the operations ---

std::int32_t THandheldSimulator::Open(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                      std::uint8_t openMode) {
  if (name == nullptr || handle == nullptr) return SYNCERR_BAD_PARAMETER;
  if (open_) return SYNCERR_TOO_MANY_OPEN_FILES;
  if ((openMode & (eDbRead | eDbWrite)) == 0) return SYNCERR_BAD_ARGUMENT;
  const std::optional<std::string> dbName = NameFrom(name, pdbMaxNameLength + 1);
  if (cardNum != 0 || !dbName || !IsValidName(*dbName)) return SYNCERR_NOT_FOUND;
  const std::string path = DatabasePath(*dbName);
  if (!Exists(path)) return SYNCERR_NOT_FOUND;
  const std::optional<TPdbBytes> bytes = ReadFile(path);
  if (!bytes) return SYNCERR_OPEN_FAILED;

  TOpenDatabase db;
  try {
    db.Database = ReadPdb(*bytes);
  } catch (const EPdbResourceDatabase&) {
    return SYNCERR_WRONG_DB_TYPE;
  } catch (const EPdbError&) {
    return SYNCERR_OPEN_FAILED;
  }
  db.AsRead = db.Database;
  for (const TPdbRecord& record : db.Database.Records) db.RecordIDs.insert(record.ID);
  db.Path = path;
  db.Writable = (openMode & eDbWrite) != 0 && (db.Database.Attributes & pdbAttrReadOnly) == 0;
  db.Handle = NextHandle();
  open_ = std::move(db);
  *handle = open_->Handle;
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::Close(std::uint8_t handle) {
  if (const std::int32_t code = CheckHandle(handle)) return code;
  // The database is closed whatever happens to its file: a handle is never left behind.
  TOpenDatabase db = std::move(*open_);
  open_.reset();
  if (db.Database == db.AsRead) return SYNCERR_NONE;
  db.Database.ModificationNumber += 1;
  db.Database.ModificationDate = PdbDateNow();
  return WriteFile(db.Path, WritePdb(db.Database)) ? SYNCERR_NONE : SYNCERR_HANDHELD_SYSTEM;
}

std::int32_t THandheldSimulator::Delete(const char* name, std::int32_t cardNum) {
  if (name == nullptr) return SYNCERR_BAD_PARAMETER;
  const std::optional<std::string> dbName = NameFrom(name, pdbMaxNameLength + 1);
  if (cardNum != 0 || !dbName || !IsValidName(*dbName)) return SYNCERR_NOT_FOUND;
  const std::string path = DatabasePath(*dbName);
  if (open_ && open_->Path == path) return SYNCERR_ALREADY_OPEN;
  if (!Exists(path)) return SYNCERR_NOT_FOUND;
  // Only a database is deleted: a file that is none stays, as an open leaves it.
  const std::optional<TPdbBytes> bytes = ReadFile(path);
  if (!bytes) return SYNCERR_OPEN_FAILED;
  try {
    ReadPdb(*bytes);
  } catch (const EPdbResourceDatabase&) {
    return SYNCERR_WRONG_DB_TYPE;
  } catch (const EPdbError&) {
    return SYNCERR_OPEN_FAILED;
  }
  std::error_code error;
  fs::remove(fs::path(path), error);
  return error ? SYNCERR_HANDHELD_SYSTEM : SYNCERR_NONE;
}

std::int32_t THandheldSimulator::Create(TDbCreateInfo* info) {
  if (info == nullptr) return SYNCERR_BAD_PARAMETER;
  if (open_) return SYNCERR_TOO_MANY_OPEN_FILES;
  const std::optional<std::string> name = NameFrom(info->Name, sizeof info->Name);
  if (!name || !IsValidName(*name) || info->CardNumber != 0) return SYNCERR_BAD_ARGUMENT;
  if (info->Flags & pdbAttrResource) return SYNCERR_WRONG_DB_TYPE;
  if (info->Flags > 0xFFFF) return SYNCERR_BAD_ARGUMENT;
  const std::string path = DatabasePath(*name);
  if (Exists(path)) return SYNCERR_ALREADY_EXISTS;

  TOpenDatabase db;
  db.Database.Name = *name;
  db.Database.Attributes = static_cast<std::uint16_t>(info->Flags & ~std::uint32_t{pdbAttrOpen});
  db.Database.Version = info->Version;
  db.Database.CreationDate = PdbDateNow();
  db.Database.ModificationDate = db.Database.CreationDate;
  db.Database.Type = info->DbType;
  db.Database.Creator = info->Creator;
  db.Database.UniqueIDSeed = kFirstRecordID;
  if (!WriteFile(path, WritePdb(db.Database))) return SYNCERR_HANDHELD_SYSTEM;
  db.AsRead = db.Database;
  db.Path = path;
  db.Writable = (db.Database.Attributes & pdbAttrReadOnly) == 0;
  db.Handle = NextHandle();
  open_ = std::move(db);
  info->FileHandle = open_->Handle;
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::ReadByIndex(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckHandle(record->FileHandle)) return code;
  if (record->RecordIndex >= open_->Database.Records.size()) return SYNCERR_NOT_FOUND;
  return Deliver(record->RecordIndex, record);
}

std::int32_t THandheldSimulator::ReadById(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckHandle(record->FileHandle)) return code;
  const std::optional<std::size_t> index = FindRecord(record->RecordID);
  if (!index) return SYNCERR_NOT_FOUND;
  return Deliver(*index, record);
}

std::int32_t THandheldSimulator::ReadNext(TRawRecordInfo* record, TNextReading reading) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckHandle(record->FileHandle)) return code;
  const std::vector<TPdbRecord>& records = open_->Database.Records;
  const auto category = static_cast<std::uint8_t>(record->CategoryID & 0xFF);
  for (std::size_t i = open_->NextIndex; i < records.size(); ++i) {
    const bool inCategory = records[i].Category == category;
    const bool modified = (records[i].Attributes & pdbRecAttrDirty) != 0;
    const bool wanted = reading == TNextReading::InCategory ? inCategory
                        : reading == TNextReading::Modified ? modified
                                                            : inCategory && modified;
    if (!wanted) continue;
    // A record that does not fit the buffer is not passed over: the caller may try again.
    const std::int32_t code = Deliver(i, record);
    if (code == SYNCERR_NONE) open_->NextIndex = i + 1;
    return code;
  }
  open_->NextIndex = records.size();
  return SYNCERR_NOT_FOUND;
}

std::int32_t THandheldSimulator::Write(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckWritable(record->FileHandle)) return code;
  const std::size_t size = record->RecordSize;
  if (size > record->BufferSize || (size > 0 && record->Buffer == nullptr)) {
    return SYNCERR_BAD_PARAMETER;
  }
  std::vector<TPdbRecord>& records = open_->Database.Records;
  TPdbRecord* target = nullptr;
  if (record->RecordID == 0) {
    if (records.size() >= pdbMaxRecords) return SYNCERR_STORAGE_FULL;
    TPdbRecord added;
    added.ID = NextRecordID();
    records.push_back(std::move(added));
    open_->RecordIDs.insert(records.back().ID);
    target = &records.back();
  } else {
    const std::optional<std::size_t> index = FindRecord(record->RecordID);
    if (!index) return SYNCERR_NOT_FOUND;
    target = &records[*index];
  }
  target->Attributes =
      static_cast<std::uint8_t>((record->Attributes & pdbRecAttrFlags) | pdbRecAttrDirty);
  target->Category = static_cast<std::uint8_t>(record->CategoryID & pdbRecCategoryMask);
  target->Bytes = BytesOf(record->Buffer, size);
  record->RecordID = static_cast<std::int32_t>(target->ID);
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::DeleteRecord(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckWritable(record->FileHandle)) return code;
  const std::optional<std::size_t> index = FindRecord(record->RecordID);
  if (!index) return SYNCERR_NOT_FOUND;
  RemoveRecordAt(*index);
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::ReadAppInfo(std::uint8_t handle, TDbBlockInfo* block) {
  if (block == nullptr) return SYNCERR_BAD_PARAMETER;
  block->BytesRead = 0;
  if (const std::int32_t code = CheckHandle(handle)) return code;
  const TPdbBytes& appInfo = open_->Database.AppInfo;
  if (appInfo.empty()) return SYNCERR_NOT_FOUND;
  if (appInfo.size() > block->BufferSize) return SYNCERR_BUFFER_TOO_SMALL;
  if (block->Buffer == nullptr) return SYNCERR_BAD_PARAMETER;
  std::copy(appInfo.begin(), appInfo.end(), block->Buffer);
  block->BytesRead = static_cast<std::uint16_t>(appInfo.size());
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::WriteAppInfo(std::uint8_t handle, TDbBlockInfo* block) {
  if (block == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckWritable(handle)) return code;
  if (block->BufferSize > 0 && block->Buffer == nullptr) return SYNCERR_BAD_PARAMETER;
  // A block of no bytes leaves the database without one.
  open_->Database.AppInfo = BytesOf(block->Buffer, block->BufferSize);
  return SYNCERR_NONE;
}

// --- Helpers ---

std::int32_t THandheldSimulator::CheckHandle(std::uint8_t handle) const {
  if (!open_) return SYNCERR_NONE_OPEN;
  return handle == open_->Handle ? SYNCERR_NONE : SYNCERR_BAD_ARGUMENT;
}

std::int32_t THandheldSimulator::CheckWritable(std::uint8_t handle) const {
  if (const std::int32_t code = CheckHandle(handle)) return code;
  return open_->Writable ? SYNCERR_NONE : SYNCERR_READ_ONLY;
}

std::uint8_t THandheldSimulator::NextHandle() {
  // Each open gets another handle than the one before, so that a stale handle is refused.
  if (++lastHandle_ == 0) lastHandle_ = 1;
  return lastHandle_;
}

std::uint32_t THandheldSimulator::NextRecordID() {
  std::uint32_t& seed = open_->Database.UniqueIDSeed;
  std::uint32_t id = seed;
  // At most 65535 IDs are in use, so a free one is found among the next 65536.
  while (id == 0 || id > pdbMaxRecordID || open_->RecordIDs.contains(id)) {
    id = (id == 0 || id >= pdbMaxRecordID) ? 1 : id + 1;
  }
  seed = id + 1;
  return id;
}

std::optional<std::size_t> THandheldSimulator::FindRecord(std::int32_t id) const {
  if (id <= 0 || static_cast<std::uint32_t>(id) > pdbMaxRecordID) return std::nullopt;
  if (!open_->RecordIDs.contains(static_cast<std::uint32_t>(id))) return std::nullopt;
  const std::vector<TPdbRecord>& records = open_->Database.Records;
  const auto found = std::find_if(records.begin(), records.end(), [&](const TPdbRecord& r) {
    return r.ID == static_cast<std::uint32_t>(id);
  });
  return static_cast<std::size_t>(found - records.begin());
}

void THandheldSimulator::RemoveRecordAt(std::size_t index) {
  std::vector<TPdbRecord>& records = open_->Database.Records;
  open_->RecordIDs.erase(records[index].ID);
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
  // The records behind move down one place, and the reading position with them.
  if (index < open_->NextIndex) --open_->NextIndex;
}

std::int32_t THandheldSimulator::Deliver(std::size_t index, TRawRecordInfo* record) const {
  const TPdbRecord& stored = open_->Database.Records[index];
  record->RecordID = static_cast<std::int32_t>(stored.ID);
  record->RecordIndex = static_cast<std::uint16_t>(index);
  record->Attributes = stored.Attributes;
  record->CategoryID = stored.Category;
  record->RecordSize = static_cast<std::uint32_t>(stored.Bytes.size());
  if (stored.Bytes.size() > record->BufferSize) return SYNCERR_BUFFER_TOO_SMALL;
  if (!stored.Bytes.empty() && record->Buffer == nullptr) return SYNCERR_BAD_PARAMETER;
  std::copy(stored.Bytes.begin(), stored.Bytes.end(), record->Buffer);
  return SYNCERR_NONE;
}

// --- The free functions ---

namespace SimulatedSyncMgr {

namespace {
THandheldSimulator* current = nullptr;

template <typename Call>
std::int32_t Forward(Call call) noexcept {
  return current == nullptr ? SYNCERR_NOT_INITIALIZED : call(*current);
}
}  // namespace

THandheldSimulator* SetHandheld(THandheldSimulator* handheld) noexcept {
  return std::exchange(current, handheld);
}

THandheldSimulator* Handheld() noexcept {
  return current;
}

std::int32_t KVR_CDECL SyncRegisterConduit(std::uint32_t* conduitHandle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncRegisterConduit(conduitHandle); });
}
std::int32_t KVR_CDECL SyncUnRegisterConduit(std::uint32_t conduitHandle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncUnRegisterConduit(conduitHandle); });
}
std::int32_t KVR_CDECL SyncOpenDB(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                  std::uint8_t openMode) {
  return Forward(
      [&](THandheldSimulator& h) { return h.SyncOpenDB(name, cardNum, handle, openMode); });
}
std::int32_t KVR_CDECL SyncCloseDB(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncCloseDB(handle); });
}
std::int32_t KVR_CDECL SyncDeleteDB(const char* name, std::int32_t cardNum) {
  return Forward([&](THandheldSimulator& h) { return h.SyncDeleteDB(name, cardNum); });
}
std::int32_t KVR_CDECL SyncCreateDB(TDbCreateInfo* info) {
  return Forward([&](THandheldSimulator& h) { return h.SyncCreateDB(info); });
}
std::int32_t KVR_CDECL SyncGetDBRecordCount(std::uint8_t handle, std::uint16_t* count) {
  return Forward([&](THandheldSimulator& h) { return h.SyncGetDBRecordCount(handle, count); });
}
std::int32_t KVR_CDECL SyncResetRecordIndex(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncResetRecordIndex(handle); });
}
std::int32_t KVR_CDECL SyncPurgeAllRecs(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncPurgeAllRecs(handle); });
}
std::int32_t KVR_CDECL SyncPurgeDeletedRecs(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncPurgeDeletedRecs(handle); });
}
std::int32_t KVR_CDECL SyncReadRecordByIndex(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadRecordByIndex(record); });
}
std::int32_t KVR_CDECL SyncReadRecordById(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadRecordById(record); });
}
std::int32_t KVR_CDECL SyncReadNextRecInCategory(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadNextRecInCategory(record); });
}
std::int32_t KVR_CDECL SyncReadNextModifiedRecInCategory(TRawRecordInfo* record) {
  return Forward(
      [&](THandheldSimulator& h) { return h.SyncReadNextModifiedRecInCategory(record); });
}
std::int32_t KVR_CDECL SyncReadNextModifiedRec(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadNextModifiedRec(record); });
}
std::int32_t KVR_CDECL SyncWriteRec(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncWriteRec(record); });
}
std::int32_t KVR_CDECL SyncDeleteRec(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncDeleteRec(record); });
}
std::int32_t KVR_CDECL SyncReadDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadDBAppInfoBlock(handle, block); });
}
std::int32_t KVR_CDECL SyncWriteDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Forward([&](THandheldSimulator& h) { return h.SyncWriteDBAppInfoBlock(handle, block); });
}
std::int32_t KVR_CDECL SyncYieldCycles(std::uint16_t maxMilliseconds) {
  return Forward([&](THandheldSimulator& h) { return h.SyncYieldCycles(maxMilliseconds); });
}

}  // namespace SimulatedSyncMgr
