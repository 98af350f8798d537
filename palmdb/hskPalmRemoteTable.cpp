// The remote table of the table unit: a record database of the handheld through the Sync Manager.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "palmdb/hskPalmDb.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskSyncMgr.h"
#include "rtl/ScopeGuard.h"

std::string DefaultCreatorID;

namespace {

// A read buffer of the size the Sync Manager fills, taken for one read and freed after it.
class TReadBuffer {
 public:
  // The bytes start uninitialised, so only the part that Placed reports after a read holds data.
  TReadBuffer() : data_(std::make_unique_for_overwrite<std::uint8_t[]>(SYNC_READ_BUFFER_SIZE)) {}
  std::uint8_t* Data() const noexcept { return data_.get(); }
  // The bytes the Sync Manager reports, never more than the buffer holds.
  static std::int32_t Placed(std::uint32_t reported) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(reported, SYNC_READ_BUFFER_SIZE));
  }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
};

// The block only borrows the buffer, which must therefore outlive the Sync Manager call. Callers
// add the index, ID or category that selects the record; whatever they leave out stays zero.
TRawRecordInfo ReadBlock(std::uint8_t handle, const TReadBuffer& buffer) {
  TRawRecordInfo info{};
  info.FileHandle = handle;
  info.BufferSize = SYNC_READ_BUFFER_SIZE;
  info.Buffer = buffer.Data();
  info.Reserved = 0;
  return info;
}

}  // namespace

ThskPalmRemoteTable::ThskPalmRemoteTable(TComponent* owner) : ThskPalmTable(owner) {
  FAppInfo.SetModified(false);
  SetReadOnly(false);
  // At design time the default is taken at once. At run time Loaded supplies it, after the stored
  // properties are in and only if none of them set an ID.
  if (Designing()) FCreatorID = DefaultCreatorID;
}

ThskPalmRemoteTable::~ThskPalmRemoteTable() {
  // A table that goes away cannot report that its database did not close.
  if (Active()) DropFailure([this] { InternalClose(); });
}

void ThskPalmRemoteTable::Loaded() {
  ThskPalmTable::Loaded();
  if (FCreatorID.empty()) FCreatorID = DefaultCreatorID;
}

void ThskPalmRemoteTable::CheckActive() const {
  if (!Active()) throw EPalmDBError(SPalmDbOpenRequired);
}

void ThskPalmRemoteTable::CheckBrowsing() const {
  if (Editing()) throw EPalmDBError(SPalmDbInEditMode);
}

void ThskPalmRemoteTable::FieldDefsChanged() {
  Fields()->Rebuild();
}

// Values are kept as text, one string per field, and converted to the field's type on each read.
Variant ThskPalmRemoteTable::GetFieldValue(std::int32_t index) {
  CheckActive();
  const ThskPalmFieldType type = FieldDefs()->Items(index)->DataType();
  // FValues got its size from the last ClearFields, so it can be shorter than the present field
  // definitions. The cast makes a negative index huge, so one test covers both ends.
  if (static_cast<std::size_t>(index) >= FValues.size()) RaiseListIndexError(index);
  const std::string& text = FValues[static_cast<std::size_t>(index)];
  switch (type) {
    case ptByte:
    case ptWord:
    case ptLong:
      return Variant(StrToIntOrZero(text));
    case ptDate:
    case ptTime:
    case ptDateTime:
      // Empty text stands for no date or time and comes back as an empty string, because there is
      // nothing to convert.
      if (text.empty()) return Variant(std::string());
      return VarFromDateTime(StrToDateTime(text));
    case ptString:
    case ptInt64:
      return Variant(text);
    case ptSingle:
      return Variant(static_cast<double>(ToSingle(StrToFloatOrZero(text))));
    case ptDouble:
      return Variant(StrToFloatOrZero(text));
    case ptCustom: {
      // Empty text gives the bounds 0 to -1, an array without elements. The cast through unsigned
      // char below keeps high bytes positive: 0xFF becomes 255, not -1.
      Variant bytes = VarArrayCreate(0, static_cast<std::int32_t>(text.size()) - 1);
      for (std::size_t k = 0; k < text.size(); ++k) {
        bytes.SetElement(static_cast<std::int32_t>(k),
                         Variant(static_cast<std::int32_t>(static_cast<unsigned char>(text[k]))));
      }
      return bytes;
    }
  }
  return Variant(text);
}

void ThskPalmRemoteTable::SetFieldValue(std::int32_t index, const Variant& value) {
  // While FDbSaving is set, values may be filled in on a closed table; see SetDbSaving.
  if (!Active() && !FDbSaving) throw EPalmDBError(SPalmDbOpenRequired);
  if (ReadOnly()) throw EPalmDBError(SPalmDbReadOnly);
  std::string text;
  if (value.IsArray()) {
    for (std::int64_t k = value.LowBound(); k <= value.HighBound(); ++k) {
      // Each element supplies one byte, its lowest: 65 becomes "A", and 256 becomes a zero byte.
      text += static_cast<char>(value.Element(static_cast<std::int32_t>(k)).AsInteger() & 0xFF);
    }
  } else {
    text = value.AsString();
  }
  if (index < 0 || static_cast<std::size_t>(index) >= FValues.size()) RaiseListIndexError(index);
  FValues[static_cast<std::size_t>(index)] = std::move(text);
}

// The state changes only after InternalOpen or InternalClose has returned. An exception from
// either one skips both the state change and the after step.
void ThskPalmRemoteTable::SetActive(bool value) {
  if (value == Active()) return;
  if (Designing()) throw EPalmDBError(SPalmDbRuntimeOnly);
  if (value) {
    DoBeforeOpen();
    InternalOpen();
    FState = tsBrowse;
    DoAfterOpen();
  } else {
    DoBeforeClose();
    InternalClose();
    FState = tsClosed;
    DoAfterClose();
  }
}

void ThskPalmRemoteTable::InternalOpen() {
  std::uint8_t mode = eDbRead;
  if (!ReadOnly()) mode |= eDbWrite;
  if (FOptions.Contains(opShowSecret)) mode |= eDbShowSecret;
  std::uint8_t handle = 0;
  std::int32_t result = SyncOpenDB(FTableName.c_str(), FCardNum, &handle, mode);
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  // Stored only after success, so a failed open leaves FHandle untouched.
  FHandle = handle;

  {
    // The inner scope frees this buffer before FetchRecord takes another of the same size.
    TReadBuffer buffer;
    TDbBlockInfo block{};
    block.BufferSize = SYNC_READ_BUFFER_SIZE;
    block.BytesRead = 0;  // a read that fails delivers nothing
    block.Buffer = buffer.Data();
    block.Reserved = 0;
    SyncReadDBAppInfoBlock(FHandle, &block);  // a database without a block opens as well
    FAppInfo.Clear();
    FAppInfo.Write(buffer.Data(), TReadBuffer::Placed(block.BytesRead));
  }

  // Gives FValues one empty entry per field definition before the first record is read into them.
  ClearFields();
  FRecNo = 0;
  FetchRecord();
}

// Writes the application info block while the handle is still valid, then closes the database. A
// block that is too large is remembered and reported only at the end, since throwing at once would
// leave the database open. If the close fails as well, its error is the one raised.
void ThskPalmRemoteTable::InternalClose() {
  bool blockTooLarge = false;
  if (FAppInfo.Modified()) {
    // The full 64-bit size is tested here, before the cast to 16 bits below could cut it.
    if (FAppInfo.Size() > static_cast<std::int64_t>(PalmMaxRecordSize)) {
      blockTooLarge = true;
    } else {
      auto size = static_cast<std::uint16_t>(FAppInfo.Size());
      TDbBlockInfo block{};
      block.Buffer = FAppInfo.Memory();
      block.BufferSize = size;
      block.BytesRead = size;
      block.Reserved = 0;
      SyncWriteDBAppInfoBlock(FHandle, &block);
    }
  }
  std::int32_t result = SyncCloseDB(FHandle);
  // The handle is forgotten before the result is looked at, so a failed close does not leave a
  // stale one behind.
  FHandle = 0;
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  if (blockTooLarge) throw EPalmDBError(SPalmDbAppInfoTooLarge);
}

// Loads the record at the present position in one of four ways, chosen by the category filter and
// opModified. Only the plain read by index uses FRecNo; the other three ask the Sync Manager for
// the next match and depend on its own position, which First resets.
void ThskPalmRemoteTable::FetchRecord() {
  TReadBuffer buffer;
  TRawRecordInfo info = ReadBlock(FHandle, buffer);
  const bool modified = FOptions.Contains(opModified);
  std::int32_t result;
  if (FCategoryFilter == -1) {
    info.CategoryID = 0;
    if (modified) {
      result = SyncReadNextModifiedRec(&info);
    } else {
      info.RecordIndex = static_cast<std::uint16_t>(FRecNo);
      result = SyncReadRecordByIndex(&info);
    }
  } else {
    info.CategoryID = static_cast<std::uint16_t>(FCategoryFilter);
    result = modified ? SyncReadNextModifiedRecInCategory(&info) : SyncReadNextRecInCategory(&info);
  }
  // Any fetch ends the special case that Next makes after a Post.
  FPosted = false;
  // Running out of records is the normal end, not an error. FRecNo becomes the record count, which
  // makes Eof true, and the ID 0 makes Delete refuse.
  if (result == SYNCERR_NOT_FOUND) {
    FRecNo = RecordCount();
    FRecordAttributes = 0;
    FRecordID = 0;
    FRecordCategory = static_cast<std::int8_t>(FCategoryFilter);
    return;
  }
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  RemoteToLocalRecord(buffer.Data(), TReadBuffer::Placed(info.RecordSize));
  FRecordAttributes = info.Attributes;
  FRecordID = info.RecordID;
  FRecordCategory = static_cast<std::int8_t>(info.CategoryID & 0xFF);
}

// Sends the field values as one record, for Post in both edit and insert mode. FState must still
// hold that mode here, because it decides the ID and the position.
void ThskPalmRemoteTable::WriteRecord() {
  std::vector<std::uint8_t> record = LocalToRemoteRecord();
  TRawRecordInfo info{};
  info.FileHandle = FHandle;
  // The ID 0 asks for a new record; the ID it was given is read back from the block after the
  // call.
  info.RecordID = FState == tsEdit ? FRecordID : 0;
  info.Attributes = FRecordAttributes;
  // -1 means no category and would become 0xFFFF in the unsigned field, so it is sent as category
  // 0. A category of 3 is sent as 3.
  info.CategoryID = FRecordCategory == -1
                        ? 0
                        : static_cast<std::uint16_t>(static_cast<std::int16_t>(FRecordCategory));
  info.RecordSize = static_cast<std::uint32_t>(record.size());
  info.BufferSize = static_cast<std::uint16_t>(record.size());
  info.Buffer = record.data();
  CheckSyncError(SyncWriteRec(&info));
  FRecordID = info.RecordID;
  if (FState == tsInsert) FRecNo = RecordCount();
}

// Shared by Delete and DeleteRecordById, which must have checked the state beforehand. A failed
// deletion throws before DoAfterDelete.
void ThskPalmRemoteTable::DeleteRecord(std::int32_t id) {
  DoBeforeDelete();
  TRawRecordInfo info{};
  info.FileHandle = FHandle;
  info.RecordID = id;
  CheckSyncError(SyncDeleteRec(&info));
  DoAfterDelete();
}

void ThskPalmRemoteTable::ClearFields() {
  // Sets the number of entries as well as emptying them, so it also adapts FValues to changed
  // field definitions.
  FValues.assign(static_cast<std::size_t>(FieldDefs()->Count()), std::string());
}

void ThskPalmRemoteTable::SetTableName(const std::string& value) {
  // Setting the same name again must not close an open table; only a real change does. The setters
  // below follow the same pattern.
  if (value == FTableName) return;
  Close();
  FTableName = value;
}

void ThskPalmRemoteTable::SetCreatorID(const std::string& value) {
  if (value == FCreatorID) return;
  // The table closes before the value is checked, so a refused ID leaves it closed with the old ID
  // in place.
  Close();
  StrToCreatorID(value);  // refuses what is no creator ID
  FCreatorID = value;
}

void ThskPalmRemoteTable::SetTableType(const std::string& value) {
  if (value == FTableType) return;
  Close();
  if (!IsValidCreatorID(value)) throw EPalmDBError(Format(SPalmDbInvalidTableType, {value}));
  FTableType = value;
}

void ThskPalmRemoteTable::SetVersion(std::uint16_t value) {
  if (value == FVersion) return;
  Close();
  FVersion = value;
}

void ThskPalmRemoteTable::SetOptions(ThskPalmRemoteTableOptions value) {
  if (value == FOptions) return;
  Close();
  FOptions = value;
}

void ThskPalmRemoteTable::LoadAppInfo(TStream& source) {
  CheckActive();
  if (ReadOnly()) throw EPalmDBError(SPalmDbReadOnly);
  FAppInfo.Clear();
  // Changes the block in memory only; InternalClose is what sends it to the database.
  FAppInfo.LoadFromStream(source);
}

void ThskPalmRemoteTable::SetCategoryFilter(std::int8_t value) {
  if (value == FCategoryFilter) return;
  CheckActive();
  CheckBrowsing();
  // -1 switches the filter off, and 0 to 14 select one category.
  if (value < -1 || value > 14) throw EPalmDBError(Format(SPalmDbInvalidCategory, {value}));
  FCategoryFilter = value;
  DoBeforeRecChange();
  FetchRecord();
  DoAfterRecChange();
}

void ThskPalmRemoteTable::SetCreateFlags(ThskPalmCreateFlags value) {
  if (Active()) throw EPalmDBError(SPalmDbCloseRequired);
  FCreateFlags = value;
}

void ThskPalmRemoteTable::SetDbSaving(bool value) {
  FDbSaving = value;
  // Gives FValues its entries, since a table that was never opened may have none for SetFieldValue
  // to fill.
  if (value) ClearFields();
}

std::int32_t ThskPalmRemoteTable::RecordCount() {
  CheckActive();
  std::uint16_t count = 0;
  // The count is not cached: each call, and so each Eof, asks the Sync Manager again.
  CheckSyncError(SyncGetDBRecordCount(FHandle, &count));
  return count;
}

std::int32_t ThskPalmRemoteTable::RecNo() {
  CheckActive();
  return FRecNo;
}

void ThskPalmRemoteTable::SetRecNo(std::int32_t value) {
  CheckActive();
  CheckBrowsing();
  DoBeforeRecChange();
  const std::int32_t count = RecordCount();
  // The count itself is allowed as the end position. With 5 records, 0 to 4 read a record, and 5
  // only empties the fields.
  if (value < 0 || value > count) throw EPalmDBError(Format(SPalmDbRecNoNotFound, {value}));
  FRecNo = value;
  if (value == count) {
    ClearFields();
  } else {
    TReadBuffer buffer;
    TRawRecordInfo info = ReadBlock(FHandle, buffer);
    info.RecordIndex = static_cast<std::uint16_t>(value);
    info.Attributes = 0;
    CheckSyncError(SyncReadRecordByIndex(&info));
    FRecordCategory = static_cast<std::int8_t>(info.CategoryID & 0xFF);
    FRecordID = info.RecordID;
    // The attribute byte belongs to the record read as well: a later Post writes it back.
    FRecordAttributes = info.Attributes;
    RemoteToLocalRecord(buffer.Data(), TReadBuffer::Placed(info.RecordSize));
  }
  DoAfterRecChange();
}

bool ThskPalmRemoteTable::Bof() {
  CheckActive();
  return FRecNo == 0;
}

bool ThskPalmRemoteTable::Eof() {
  CheckActive();
  return FRecNo >= RecordCount();
}

// ---- Navigation, editing and database operations ----------------------------------------------

bool ThskPalmRemoteTable::TableExists() {
  if (Active()) return true;
  std::uint8_t handle = 0;
  // The test is a read-only open that is closed again at once. Only "not found" means no; any
  // other failure is raised, because it says nothing about whether the database exists.
  std::int32_t result = SyncOpenDB(FTableName.c_str(), FCardNum, &handle, eDbRead);
  if (result == SYNCERR_NONE) {
    SyncCloseDB(handle);
    return true;
  }
  if (result == SYNCERR_NOT_FOUND) return false;
  RaiseSyncError(result);
}

// An open table purges through its own handle and then resets its position and values. A closed
// one opens the database for this call alone and leaves the table's state untouched.
void ThskPalmRemoteTable::EmptyTable() {
  if (Active()) {
    CheckBrowsing();
    CheckSyncError(SyncPurgeAllRecs(FHandle));
    FRecNo = 0;
    FRecordAttributes = 0;
    FRecordID = 0;
    ClearFields();
    return;
  }
  std::uint8_t handle = 0;
  CheckSyncError(SyncOpenDB(FTableName.c_str(), FCardNum, &handle,
                            static_cast<std::uint8_t>(eDbRead | eDbWrite)));
  std::int32_t result = SYNCERR_NONE;
  {
    // No database may stay open behind the table's back.
    const scope_fail closeQuietly([&] { SyncCloseDB(handle); });
    result = SyncPurgeAllRecs(handle);
  }
  // The guard above acts only on an exception, so the normal path closes here. The purge result is
  // checked after that, so that raising it cannot leave the database open.
  SyncCloseDB(handle);
  CheckSyncError(result);
}

std::uint8_t ThskPalmRemoteTable::CreateFlagsToDbFlags() const {
  // Indexed by the numeric value of ThskPalmCreateFlag, so the order must follow that enumeration.
  // The bits are not in rising order: members 0 and 3 together give 0x44, while member 4 gives
  // 0x20.
  static constexpr std::uint8_t kBits[5] = {0x04, 0x08, 0x10, 0x40, 0x20};
  std::uint8_t flags = 0;
  for (std::uint8_t member = 0; member < 5; ++member) {
    if (FCreateFlags.Contains(static_cast<ThskPalmCreateFlag>(member))) flags |= kBits[member];
  }
  return flags;
}

void ThskPalmRemoteTable::CreateTable() {
  if (Active()) throw EPalmDBError(SPalmDbCloseRequired);
  DoBeforeTableCreate();
  TDbCreateInfo info{};
  info.Creator = StrToCreatorID(FCreatorID);
  std::string_view name(FTableName);
  // Cuts the name at its first zero character and to one byte less than the field. The block
  // starts out zeroed, so a terminator always remains after the copy. Without a zero character,
  // find returns a huge value and the field size decides.
  name = name.substr(0, std::min<std::size_t>(name.find('\0'), sizeof info.Name - 1));
  std::memcpy(info.Name, name.data(), name.size());
  info.Flags = CreateFlagsToDbFlags();
  info.DbType = StrToCreatorID(FTableType);
  info.CardNumber = static_cast<std::uint8_t>(FCardNum);
  info.Version = FVersion;
  info.Reserved = 0;
  CheckSyncError(SyncCreateDB(&info));
  // Creation returns an open handle, so the table is in use from here on without passing through
  // InternalOpen.
  FHandle = info.FileHandle;
  DoAfterTableCreate();
  FState = tsBrowse;
  // The new database is empty: the table stands at its start, which is its end.
  FRecNo = 0;
  FRecordAttributes = 0;
  FRecordID = 0;
  ClearFields();
}

void ThskPalmRemoteTable::DeleteTable() {
  if (Active()) throw EPalmDBError(SPalmDbCloseRequired);
  CheckSyncError(SyncDeleteDB(FTableName.c_str(), FCardNum));
}

void ThskPalmRemoteTable::First() {
  CheckActive();
  CheckBrowsing();
  DoBeforeRecChange();
  // Both positions go back to the start: the Sync Manager's own for the reads of a next match, and
  // FRecNo for the read by index.
  CheckSyncError(SyncResetRecordIndex(FHandle));
  FRecNo = 0;
  FetchRecord();
  DoAfterRecChange();
}

void ThskPalmRemoteTable::Last() {
  CheckActive();
  CheckBrowsing();
  // This is the place after the last record, not the last record itself: with 5 records FRecNo
  // becomes 5.
  FRecNo = RecordCount();
  // The end position, as a read that finds no further record leaves it: no current record, so
  // that Delete, or Edit and Post, cannot act on the record that was current before.
  FRecordAttributes = 0;
  FRecordID = 0;
  FRecordCategory = static_cast<std::int8_t>(FCategoryFilter);
  ClearFields();
}

void ThskPalmRemoteTable::Next() {
  DoBeforeRecChange();
  // Directly after a Post without a category filter the position stays where it is; an insert has
  // already moved it to the record count. FetchRecord clears FPosted, so the following Next
  // advances again.
  if (!(FPosted && FCategoryFilter == -1)) ++FRecNo;
  FetchRecord();
  DoAfterRecChange();
}

void ThskPalmRemoteTable::Prior() {
  throw ENotImplError("Prior");
}

void ThskPalmRemoteTable::Edit() {
  CheckActive();
  CheckBrowsing();
  DoBeforeEdit();
  // The loaded values stay in FValues as the starting point, and Post writes them back under the
  // same record ID.
  FState = tsEdit;
  DoAfterEdit();
}

void ThskPalmRemoteTable::Insert() {
  CheckActive();
  CheckBrowsing();
  DoBeforeInsert();
  // FRecordID keeps its old value, but WriteRecord ignores it in this state. FRecordCategory is
  // kept too and becomes the category of the new record.
  FState = tsInsert;
  FRecordAttributes = 0;
  ClearFields();
  DoAfterInsert();
}

void ThskPalmRemoteTable::Append() {
  // No insert position is ever sent, so both calls do the same.
  Insert();
}

void ThskPalmRemoteTable::Post() {
  CheckActive();
  if (!Editing()) throw EPalmDBError(SPalmDbEditModeRequired);
  DoBeforePost();
  // Must come before the state change, because WriteRecord tells an edit from an insert by FState.
  // If it throws, the table stays in its editing state and Post can be called again.
  WriteRecord();
  FPosted = true;
  FState = tsBrowse;
  DoAfterPost();
}

void ThskPalmRemoteTable::Cancel() {
  CheckActive();
  if (!Editing()) throw EPalmDBError(SPalmDbEditModeRequired);
  DoBeforeCancel();
  FState = tsBrowse;
  DoAfterCancel();
}

void ThskPalmRemoteTable::Delete() {
  CheckActive();
  CheckBrowsing();
  // 0 marks a position without a record, such as the end; -1 is refused as well.
  if (FRecordID == 0 || FRecordID == -1) throw EPalmDBError(SPalmDbActiveRecordRequired);
  DeleteRecord(FRecordID);
  // FRecNo does not move: a read by index loads what now stands at that place, and the other reads
  // go on to the next match.
  FetchRecord();
}

void ThskPalmRemoteTable::DeleteRecordById(std::int32_t id) {
  // The current record goes through Delete, which also loads a replacement. Deleting another
  // record leaves the loaded one alone.
  if (id == FRecordID) {
    Delete();
    return;
  }
  CheckActive();
  CheckBrowsing();
  DeleteRecord(id);
}

bool ThskPalmRemoteTable::GotoRecordById(std::int32_t id) {
  if (id == FRecordID) return true;
  CheckActive();
  CheckBrowsing();
  DoBeforeRecChange();
  TReadBuffer buffer;
  TRawRecordInfo info = ReadBlock(FHandle, buffer);
  info.RecordID = id;
  info.RecordIndex = 0;
  info.Attributes = 0;
  std::int32_t result = SyncReadRecordById(&info);
  // An unknown ID is answered with false instead of an exception, and the table is left without a
  // current record.
  if (result == SYNCERR_NOT_FOUND) {
    FRecNo = 0;
    FRecordAttributes = 0;
    FRecordID = 0;
    return false;
  }
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  FRecordCategory = static_cast<std::int8_t>(info.CategoryID & 0xFF);
  // The index from the reply becomes the position, so that a following Next by index continues
  // from the record found.
  FRecNo = info.RecordIndex;
  FRecordID = info.RecordID;
  FRecordAttributes = info.Attributes;
  RemoteToLocalRecord(buffer.Data(), TReadBuffer::Placed(info.RecordSize));
  DoAfterRecChange();
  return true;
}

void ThskPalmRemoteTable::PurgeDeletedRecords() {
  CheckActive();
  SyncPurgeDeletedRecs(FHandle);  // its result is not examined
}
