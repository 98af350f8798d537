// The handheld tables: field definitions, field objects, the table base, the record codec and the
// remote table over a record database of the handheld, reached through the Sync Manager.
//
// The unit's source is split along these seams: hskPalmDbFields.cpp (the exceptions, field
// definitions, field objects and the table base), hskPalmDbCodec.cpp (the record codec),
// hskPalmRemoteTable.cpp (the remote table) and hskPalmDbClasses.cpp (the classes as stored
// forms know them).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "palmdb/hskPalmMisc.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/System.h"
#include "rtl/Variants.h"

class TClassRegistry;

// The creator ID that remote tables take when their stored form names none; written by the
// conduit component's CreatorID setter. Empty when the library loads.
extern std::string DefaultCreatorID;

// ---- Types ------------------------------------------------------------------------------------

// The data type of a field; the ordinal is the value held.
enum ThskPalmFieldType : std::uint8_t {
  ptByte,      // unsigned 8-bit
  ptWord,      // unsigned 16-bit
  ptDate,      // Palm date
  ptTime,      // Palm time
  ptDateTime,  // Palm date-time
  ptLong,      // signed 32-bit
  ptString,    // text: Size bytes, or with Size 0 the text and a zero byte
  ptInt64,     // signed 64-bit
  ptSingle,    // IEEE single precision
  ptDouble,    // IEEE double precision
  ptCustom,    // Size raw bytes
};

// Bytes a field of each type takes in a record, by ordinal; -1 stands for the definition's Size.
inline constexpr std::int32_t PalmFieldTypeSizes[11] = {1, 2, 2, 2, 14, 4, -1, 8, 4, 8, -1};

enum ThskPalmRemoteTableOption : std::uint8_t {
  opShowSecret,    // open with the show-secret bit
  opArchived,      // tested by nothing
  opModified,      // read only the modified records
  opStringsAlign,  // record alignment after variable-length texts as well
  opNumAlign,      // fields of even fixed size start at even offsets
};
using ThskPalmRemoteTableOptions = TSet<ThskPalmRemoteTableOption>;

// The member of a field type or of a table option by its name, as stored forms write it; false
// for a name that is no member.
bool IdentToFieldType(std::string_view name, ThskPalmFieldType& type);
bool IdentToRemoteTableOption(std::string_view name, ThskPalmRemoteTableOption& option);

// Attributes a database is created with; each member stands for one bit of the database flags.
enum ThskPalmCreateFlag : std::uint8_t {
  cfAppInfoDirty,       // $04
  cfBackup,             // $08
  cfOkToInstallNewer,   // $10
  cfCopyPrevention,     // $40
  cfResetAfterInstall,  // $20
};
using ThskPalmCreateFlags = TSet<ThskPalmCreateFlag>;

enum ThskPalmTableState : std::uint8_t { tsClosed, tsBrowse, tsEdit, tsInsert };

// ---- Exceptions and messages ------------------------------------------------------------------

// A table operation refused, with one of the messages below.
class EPalmDBError : public Exception {
 public:
  using Exception::Exception;
  ~EPalmDBError() override;
};

// An operation the table kind does not carry out.
class ENotImplError : public Exception {
 public:
  using Exception::Exception;
  ~ENotImplError() override;
};

inline constexpr const char* SPalmDbCloseRequired = "The operation requires the table to be closed";
inline constexpr const char* SPalmDbNoFieldDefsOwner =
    "Created FieldDefs did not have a table owner";
inline constexpr const char* SPalmDbInvalidTableType = "The TableType \"%s\" is invalid";
inline constexpr const char* SPalmDbOpenRequired = "The operation requires the table to be open";
inline constexpr const char* SPalmDbReadOnly = "The database is read only";
inline constexpr const char* SPalmDbRuntimeOnly = "The operation is only allowed at runtime";
inline constexpr const char* SPalmDbInEditMode =
    "Cannot perform this operation whilst in edit mode";
inline constexpr const char* SPalmDbInvalidCategory = "The category number \"%d\" is invalid";
inline constexpr const char* SPalmDbRecNoNotFound = "The Record Number \"%d\" could not be found";
inline constexpr const char* SPalmDbFieldCountMismatch =
    "The number of fields in the two field objects did not match";
inline constexpr const char* SPalmDbFieldBeyondRecord =
    "A mapped field went beyond the end of the physical record structure";
inline constexpr const char* SPalmDbActiveRecordRequired =
    "The operation requires an active record";
inline constexpr const char* SPalmDbFieldNotFound = "The specified field \"%s\" was not found";
// Post and Cancel outside the edit and insert states.
inline constexpr const char* SPalmDbEditModeRequired =
    "The operation requires the table to be in edit or insert mode";
// A close whose AppInfo block does not fit the 16-bit size of the Sync Manager's block.
inline constexpr const char* SPalmDbAppInfoTooLarge =
    "The AppInfo block is larger than 65535 bytes and was not written";
// A record that does not fit its buffer, or the 16-bit size of the Sync Manager's record.
inline constexpr const char* SPalmDbRecordBeyondLimits =
    "LocalToRemoteRecord: Record went beyond it's limits";

// ---- Field definitions ------------------------------------------------------------------------

class ThskPalmTable;

// One field of a table: name, type and size.
class ThskPalmFieldDef : public TCollectionItem {
 public:
  // Joins the collection as its last item while its fields are zero (an empty name, ptByte and
  // Size 0), so the joining's notification sees those; then takes its initial values, an empty
  // name, ptWord and Size 0, without a second notification.
  explicit ThskPalmFieldDef(TCollection* collection);
  ~ThskPalmFieldDef() override;

  const std::string& FieldName() const noexcept { return FFieldName; }
  // Stores and notifies only a real change; names compare byte for byte.
  void SetFieldName(const std::string& value);
  ThskPalmFieldType DataType() const noexcept { return FDataType; }
  void SetDataType(ThskPalmFieldType value);
  std::int32_t Size() const noexcept { return FSize; }
  void SetSize(std::int32_t value);

  // From another definition: copies type, size and name without notifying.
  void Assign(const TPersistent& source) override;
  std::string DisplayName() const override;

 private:
  std::string FFieldName;
  ThskPalmFieldType FDataType = ptByte;
  std::int32_t FSize = 0;
};

// The field definitions of one table, in field order. Every change outside an update bracket,
// and the end of the outermost bracket, reaches the table's FieldDefsChanged.
class ThskPalmFieldDefs : public TCollection {
 public:
  // Raises EPalmDBError "Created FieldDefs did not have a table owner" for a null table.
  explicit ThskPalmFieldDefs(ThskPalmTable* table);
  ~ThskPalmFieldDefs() override;

  // A new definition at the end.
  ThskPalmFieldDef* Add();
  // EListError outside the definitions, EInvalidCast for an item of another class.
  virtual ThskPalmFieldDef* Items(int index) const;
  // The definition at the index copies the given one.
  virtual void SetItems(int index, const ThskPalmFieldDef& value);

  // Record alignment in bytes, 0 for none. A new value reaches the table at once, even inside
  // an update bracket.
  std::uint32_t Alignment() const noexcept { return FAlignment; }
  virtual void SetAlignment(std::uint32_t value);
  // Whether a record that ends before its fields is refused. Notifies nothing.
  bool StrictFields() const noexcept { return FStrictFields; }
  void SetStrictFields(bool value) noexcept { FStrictFields = value; }

  ThskPalmTable* Table() const noexcept { return FTable; }
  TPersistent* GetOwner() const override;

 protected:
  TCollectionItem* NewItem() override;
  void Update(TCollectionItem* item) override;

 private:
  ThskPalmTable* FTable;
  std::uint32_t FAlignment = 0;
  bool FStrictFields = true;
};

// ---- Field objects ----------------------------------------------------------------------------

class ThskPalmFields;

// The accessor of one field of the current record. It holds no value: reads and writes go to
// the table, and its name is read from the definition at each call.
class ThskPalmField : public TObject {
 public:
  ThskPalmField(ThskPalmFields* fields, int index);
  ~ThskPalmField() override;

  ThskPalmTable* Table() const;
  int Index() const noexcept { return FIndex; }
  std::string FieldName() const;

  // The value as text (an array value has none: EVariantTypeCastError).
  std::string AsString() const;
  void SetAsString(const std::string& value);
  Variant Value() const;
  void SetValue(const Variant& value);

 private:
  int FIndex;
  ThskPalmFields* FFields;
};

// The field objects of one table, one per definition in definition order.
class ThskPalmFields : public TPersistent {
 public:
  explicit ThskPalmFields(ThskPalmTable* table);
  ~ThskPalmFields() override;

  // One new field object per definition of the table.
  void Rebuild();
  // A new field object for every definition beyond the last one that has one (definitions
  // added while no notification rebuilds them); the others stay.
  void AddMissing();
  void Clear();
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // EListError outside 0 to Count - 1.
  ThskPalmField* Items(int index) const;
  ThskPalmTable* Table() const noexcept { return FTable; }

  // From the fields of another table of as many fields: the values by position, then the record
  // attributes and the category (failures of those two are dropped). EPalmDBError "The number of
  // fields in the two field objects did not match" for another count, before anything changes.
  void Assign(const TPersistent& source) override;

 private:
  std::vector<std::unique_ptr<ThskPalmField>> FItems;
  ThskPalmTable* FTable;
};

// ---- The table base ---------------------------------------------------------------------------

// Decodes one field itself: reads from the record at DataPos, moves DataPos past what it used
// and answers the text in Data. Raising EAbort hands the field back to the codec.
using ThskPalmReadFieldEvent =
    std::function<void(TObject* Sender, const void* pData, std::int32_t DataSize,
                       std::int32_t FieldIndex, std::uint32_t& DataPos, std::string& Data)>;
// Encodes one field itself: answers an array indexed from 0 whose elements are the bytes.
// Raising EAbort hands the field back to the codec.
using ThskPalmWriteFieldEvent =
    std::function<void(TObject* Sender, std::int32_t FieldIndex, Variant& Data)>;

// The abstract table: field definitions and field objects, the events with their dispatchers and
// the operations a concrete table fills in.
class ThskPalmTable : public TComponent {
 public:
  explicit ThskPalmTable(TComponent* owner);
  ~ThskPalmTable() override;

  ThskPalmFieldDefs* FieldDefs() const noexcept { return FFieldDefs.get(); }
  // Copies the given definitions; Alignment and StrictFields stay this table's.
  void SetFieldDefs(const ThskPalmFieldDefs& value);
  ThskPalmFields* Fields() const noexcept { return FFields.get(); }
  int FieldCount() const noexcept { return FFieldDefs->Count(); }

  // The hook of every change of the definitions.
  virtual void FieldDefsChanged();
  virtual Variant GetFieldValue(std::int32_t index) = 0;
  virtual void SetFieldValue(std::int32_t index, const Variant& value) = 0;
  virtual std::uint8_t RecordAttributes() const = 0;
  virtual void SetRecordAttributes(std::uint8_t value) = 0;
  virtual std::int32_t RecordID() const = 0;
  virtual void SetRecordID(std::int32_t value) = 0;
  virtual std::int8_t RecordCategory() const = 0;
  virtual void SetRecordCategory(std::int8_t value) = 0;
  virtual bool RecordEmpty() const = 0;
  virtual bool Active() const = 0;
  virtual void SetActive(bool value) = 0;
  virtual std::string TableName() const = 0;
  virtual void SetTableName(const std::string& value) = 0;
  virtual bool ReadOnly() const;
  virtual void SetReadOnly(bool value);
  virtual ThskPalmTableState State() const = 0;
  virtual std::int32_t RecordCount() = 0;
  virtual std::int32_t RecNo() = 0;
  virtual void SetRecNo(std::int32_t value) = 0;
  virtual bool Bof() = 0;
  virtual bool Eof() = 0;
  // SetActive(true) and SetActive(false).
  virtual void Open();
  virtual void Close();
  // The first field whose name matches, letter case ignored in the user's locale; null for none.
  virtual ThskPalmField* FindField(std::string_view name);
  // FindField, or EPalmDBError "The specified field "%s" was not found".
  virtual ThskPalmField* FieldByName(std::string_view name);
  virtual bool TableExists();
  virtual void EmptyTable() = 0;
  virtual void CreateTable() = 0;
  virtual void DeleteTable() = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual void Edit() = 0;
  virtual void Insert() = 0;
  virtual void Append() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual void Delete() = 0;

  TNotifyEvent OnBeforeClose;
  TNotifyEvent OnAfterClose;
  TNotifyEvent OnBeforeOpen;
  TNotifyEvent OnAfterOpen;
  TNotifyEvent OnBeforeRecChange;
  TNotifyEvent OnAfterRecChange;
  TNotifyEvent OnBeforeEdit;
  TNotifyEvent OnAfterEdit;
  TNotifyEvent OnBeforeInsert;
  TNotifyEvent OnAfterInsert;
  TNotifyEvent OnBeforePost;
  TNotifyEvent OnAfterPost;
  TNotifyEvent OnBeforeCancel;
  TNotifyEvent OnAfterCancel;
  TNotifyEvent OnBeforeDelete;  // not set by stored forms
  TNotifyEvent OnAfterDelete;   // not set by stored forms
  TNotifyEvent OnBeforeTableCreate;
  TNotifyEvent OnAfterTableCreate;
  ThskPalmReadFieldEvent OnReadField;
  ThskPalmWriteFieldEvent OnWriteField;

 protected:
  // Each fires its event when a handler is assigned and does nothing otherwise.
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeRecChange();
  virtual void DoAfterRecChange();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeTableCreate();
  virtual void DoAfterTableCreate();
  // Empty Data, then fire the field event. The record codec fires the field events itself.
  virtual void DoReadField(const void* pData, std::int32_t DataSize, std::int32_t FieldIndex,
                           std::uint32_t& DataPos, std::string& Data);
  virtual void DoWriteField(std::int32_t FieldIndex, Variant& Data);

 private:
  void Fire(const TNotifyEvent& event);

  std::unique_ptr<ThskPalmFieldDefs> FFieldDefs;
  std::unique_ptr<ThskPalmFields> FFields;
  bool FReadOnly = false;
};

// ---- The record codec's conversions and limit ------------------------------------------------

// Each reads the empty text as zero (the zero date for the dates) and raises the conversion
// error of its kind for any other text it cannot read.
std::int32_t StrToIntOrZero(std::string_view text);
std::int64_t StrToInt64OrZero(std::string_view text);
double StrToFloatOrZero(std::string_view text);
TDateTime StrToDateOrZero(std::string_view text);
TDateTime StrToDateTimeOrZero(std::string_view text);

// A double at single precision, rounded to the nearest. A value a little beyond the largest
// single (as its own text of 15 digits is) rounds to it; from half a step beyond it, where the
// next step would be 2 to the 128th, values become infinities.
float ToSingle(double value);

// The largest record, or AppInfo block, that the Sync Manager's 16-bit buffer size can carry.
inline constexpr std::uint64_t PalmMaxRecordSize = 0xFFFF;

// ---- The remote table -------------------------------------------------------------------------

// A record database of the handheld. The current record is one text per field definition; every
// handheld access goes through the Sync Manager with the table's one-byte database handle.
class ThskPalmRemoteTable : public ThskPalmTable {
 public:
  explicit ThskPalmRemoteTable(TComponent* owner);
  // Closes an open database without events, dropping any failure.
  ~ThskPalmRemoteTable() override;
  // An empty CreatorID takes DefaultCreatorID.
  void Loaded() override;

  void FieldDefsChanged() override;
  Variant GetFieldValue(std::int32_t index) override;
  void SetFieldValue(std::int32_t index, const Variant& value) override;
  std::uint8_t RecordAttributes() const override { return FRecordAttributes; }
  void SetRecordAttributes(std::uint8_t value) override { FRecordAttributes = value; }
  std::int32_t RecordID() const override { return FRecordID; }
  void SetRecordID(std::int32_t value) override { FRecordID = value; }
  std::int8_t RecordCategory() const override { return FRecordCategory; }
  void SetRecordCategory(std::int8_t value) override { FRecordCategory = value; }
  bool RecordEmpty() const override { return FRecordEmpty; }
  bool Active() const override { return FHandle != 0; }
  void SetActive(bool value) override;
  std::string TableName() const override { return FTableName; }
  void SetTableName(const std::string& value) override;
  ThskPalmTableState State() const override { return FState; }
  std::int32_t RecordCount() override;
  std::int32_t RecNo() override;
  void SetRecNo(std::int32_t value) override;
  bool Bof() override;
  bool Eof() override;
  bool TableExists() override;
  void EmptyTable() override;
  void CreateTable() override;
  void DeleteTable() override;
  void First() override;
  void Last() override;
  void Next() override;
  void Prior() override;
  void Edit() override;
  void Insert() override;
  void Append() override;
  void Post() override;
  void Cancel() override;
  void Delete() override;

  const std::string& CreatorID() const noexcept { return FCreatorID; }
  virtual void SetCreatorID(const std::string& value);
  const std::string& TableType() const noexcept { return FTableType; }
  virtual void SetTableType(const std::string& value);
  std::uint16_t Version() const noexcept { return FVersion; }
  virtual void SetVersion(std::uint16_t value);
  virtual ThskPalmRemoteTableOptions Options() const { return FOptions; }
  virtual void SetOptions(ThskPalmRemoteTableOptions value);
  // The database's AppInfo block; whatever is written into it goes to the handheld at the close.
  virtual ThskModifiedMemoryStream& AppInfo() { return FAppInfo; }
  // The whole content of the source becomes the AppInfo block.
  virtual void LoadAppInfo(TStream& source);
  // -1 for every record, else only the category 0 to 14.
  virtual std::int8_t CategoryFilter() const { return static_cast<std::int8_t>(FCategoryFilter); }
  virtual void SetCategoryFilter(std::int8_t value);
  ThskPalmCreateFlags CreateFlags() const noexcept { return FCreateFlags; }
  virtual void SetCreateFlags(ThskPalmCreateFlags value);
  virtual void DeleteRecordById(std::int32_t id);
  virtual bool GotoRecordById(std::int32_t id);
  virtual void PurgeDeletedRecords();

  std::uint16_t CardNum() const noexcept { return FCardNum; }
  // A plain store: a new card applies at the next open.
  void SetCardNum(std::uint16_t value) noexcept { FCardNum = value; }
  bool DbSaving() const noexcept { return FDbSaving; }
  // True lets values be set on a closed table, and empties them.
  void SetDbSaving(bool value);

 protected:
  // The record codec. Decoding replaces the values with those of the record's bytes;
  // encoding answers the bytes of the current values.
  void RemoteToLocalRecord(const std::uint8_t* pData, std::int32_t DataSize);
  std::vector<std::uint8_t> LocalToRemoteRecord();
  const std::vector<std::string>& Values() const noexcept { return FValues; }

 private:
  void CheckActive() const;
  void CheckBrowsing() const;
  bool Editing() const noexcept { return FState == tsEdit || FState == tsInsert; }

  void InternalOpen();
  void InternalClose();
  void FetchRecord();
  void WriteRecord();
  void DeleteRecord(std::int32_t id);
  void ClearFields();
  std::uint8_t CreateFlagsToDbFlags() const;

  std::string FCreatorID;
  std::string FTableName;
  std::string FTableType = "DATA";
  std::uint16_t FVersion = 256;
  std::uint8_t FHandle = 0;
  ThskPalmRemoteTableOptions FOptions;
  ThskModifiedMemoryStream FAppInfo;
  std::int32_t FCategoryFilter = -1;
  ThskPalmTableState FState = tsClosed;
  std::int32_t FRecNo = -1;
  ThskPalmCreateFlags FCreateFlags;
  std::uint8_t FRecordAttributes = 0;
  std::int32_t FRecordID = -1;
  std::int8_t FRecordCategory = 0;
  std::vector<std::string> FValues;
  bool FRecordEmpty = false;
  std::uint16_t FCardNum = 0;
  bool FPosted = false;
  bool FDbSaving = false;
};

// ---- Stored forms -----------------------------------------------------------------------------

// The classes of this unit that stored forms name, with the properties they set: the field
// definition and its list, and the remote table. Builds on ComponentClasses.
const TClassRegistry& PalmDbClasses();
