/*
 * Presents a handheld database, reached through the Sync Manager, as a table with named fields.
 * The field definitions describe the layout of a record; field objects hold only an index and pass
 * reads and writes to their table, which keeps the values as texts in FValues. Opening the table
 * or moving in it fetches a record's bytes and decodes them into those texts. Edit or Insert
 * followed by Post encodes the texts again and writes the record. A changed definition makes the
 * remote table rebuild its field objects.
 */
#include "palmdb/hskPalmDb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskSyncMgr.h"

// Taken by a remote table that has no creator ID of its own, in the designer at construction and
// otherwise in Loaded.
std::string DefaultCreatorID;

EPalmDBError::~EPalmDBError() = default;
ENotImplError::~ENotImplError() = default;

// ---- Field definitions ------------------------------------------------------------------------

ThskPalmFieldDef::ThskPalmFieldDef(TCollection* collection) : TCollectionItem() {
  // The definition joins holding zeros, as a new object of the platform does; the initial values
  // follow the joining and its notification, without a second one.
  SetCollection(collection);
  FDataType = ptWord;
  FSize = 0;
  FFieldName.clear();
}

ThskPalmFieldDef::~ThskPalmFieldDef() = default;

// Like the other setters of a definition, it stays silent when the value is the same, so that
// Changed does not set off a needless rebuild of the field objects.
void ThskPalmFieldDef::SetFieldName(const std::string& value) {
  if (value == FFieldName) return;
  FFieldName = value;
  Changed(false);
}

void ThskPalmFieldDef::SetDataType(ThskPalmFieldType value) {
  if (value == FDataType) return;
  FDataType = value;
  Changed(false);
}

void ThskPalmFieldDef::SetSize(std::int32_t value) {
  if (value == FSize) return;
  FSize = value;
  Changed(false);
}

// Copies the members directly, so unlike the setters it sends no Changed of its own. A source of
// another class is left to the base class.
void ThskPalmFieldDef::Assign(const TPersistent& source) {
  if (const auto* def = dynamic_cast<const ThskPalmFieldDef*>(&source)) {
    FDataType = def->FDataType;
    FSize = def->FSize;
    FFieldName = def->FFieldName;
    return;
  }
  TCollectionItem::Assign(source);
}

std::string ThskPalmFieldDef::DisplayName() const {
  return FFieldName.empty() ? std::string("ThskPalmFieldDef") : FFieldName;
}

ThskPalmFieldDefs::ThskPalmFieldDefs(ThskPalmTable* table) : FTable(table) {
  // Update and SetAlignment use FTable without a check, so a list without a table is refused here.
  if (table == nullptr) throw EPalmDBError(SPalmDbNoFieldDefsOwner);
}

ThskPalmFieldDefs::~ThskPalmFieldDefs() = default;

ThskPalmFieldDef* ThskPalmFieldDefs::Add() {
  return static_cast<ThskPalmFieldDef*>(TCollection::Add());
}

ThskPalmFieldDef* ThskPalmFieldDefs::Items(int index) const {
  // The checked cast turns an item of another class into EInvalidCast instead of a wrong pointer.
  auto* def = dynamic_cast<ThskPalmFieldDef*>(TCollection::Items(index));
  if (def == nullptr) throw EInvalidCast("Invalid class typecast");
  return def;
}

void ThskPalmFieldDefs::SetItems(int index, const ThskPalmFieldDef& value) {
  Items(index)->Assign(value);
}

void ThskPalmFieldDefs::SetAlignment(std::uint32_t value) {
  if (value == FAlignment) return;
  FAlignment = value;
  FTable->FieldDefsChanged();
}

TPersistent* ThskPalmFieldDefs::GetOwner() const {
  return FTable;
}

TCollectionItem* ThskPalmFieldDefs::NewItem() {
  return new ThskPalmFieldDef(this);
}

// Which item changed does not matter: the table is told that the definitions as a whole are
// different.
void ThskPalmFieldDefs::Update(TCollectionItem* /*item*/) {
  FTable->FieldDefsChanged();
}

// ---- Field objects ----------------------------------------------------------------------------

ThskPalmField::ThskPalmField(ThskPalmFields* fields, int index) : FIndex(index), FFields(fields) {}

ThskPalmField::~ThskPalmField() = default;

ThskPalmTable* ThskPalmField::Table() const {
  return FFields->Table();
}

// The name is looked up in the definition at each call, so the field object has no copy that could
// become outdated.
std::string ThskPalmField::FieldName() const {
  return Table()->FieldDefs()->Items(FIndex)->FieldName();
}

std::string ThskPalmField::AsString() const {
  return Value().AsString();
}

void ThskPalmField::SetAsString(const std::string& value) {
  SetValue(Variant(value));
}

Variant ThskPalmField::Value() const {
  return Table()->GetFieldValue(FIndex);
}

void ThskPalmField::SetValue(const Variant& value) {
  Table()->SetFieldValue(FIndex, value);
}

ThskPalmFields::ThskPalmFields(ThskPalmTable* table) : FTable(table) {}

ThskPalmFields::~ThskPalmFields() {
  Clear();
}

// Destroys every field object before making new ones. A pointer got earlier from Items, FindField
// or FieldByName is invalid afterwards.
void ThskPalmFields::Rebuild() {
  Clear();
  int count = FTable->FieldCount();
  FItems.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) FItems.push_back(std::make_unique<ThskPalmField>(this, i));
}

// Existing objects stay where they are, and so do pointers to them. With 3 field objects and a
// field count of 5, only those for indexes 3 and 4 are made.
void ThskPalmFields::AddMissing() {
  int count = FTable->FieldCount();
  for (int i = Count(); i < count; ++i) FItems.push_back(std::make_unique<ThskPalmField>(this, i));
}

void ThskPalmFields::Clear() {
  FItems.clear();
}

ThskPalmField* ThskPalmFields::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[static_cast<std::size_t>(index)].get();
}

// Copies by position, not by name. The counts are compared before anything is written, so a
// mismatch leaves this table's values as they were.
void ThskPalmFields::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const ThskPalmFields*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other->Count() != Count()) throw EPalmDBError(SPalmDbFieldCountMismatch);
  for (int i = 0; i < Count(); ++i) Items(i)->SetValue(other->Items(i)->Value());
  // Attributes and category are tried one after the other, and a failure of either is dropped: the
  // values already copied stand.
  try {
    FTable->SetRecordAttributes(other->Table()->RecordAttributes());
  } catch (...) {
  }
  try {
    FTable->SetRecordCategory(other->Table()->RecordCategory());
  } catch (...) {
  }
}

// ---- The table base ---------------------------------------------------------------------------

ThskPalmTable::ThskPalmTable(TComponent* owner)
    : TComponent(owner),
      FFieldDefs(std::make_unique<ThskPalmFieldDefs>(this)),
      FFields(std::make_unique<ThskPalmFields>(this)) {}

ThskPalmTable::~ThskPalmTable() {
  // The definitions go first; their collection tells nobody.
  FFieldDefs.reset();
  FFields.reset();
}

void ThskPalmTable::SetFieldDefs(const ThskPalmFieldDefs& value) {
  FFieldDefs->Assign(value);
}

// The base class keeps nothing that depends on the definitions; ThskPalmRemoteTable overrides this
// to rebuild its field objects.
void ThskPalmTable::FieldDefsChanged() {}

bool ThskPalmTable::ReadOnly() const {
  return FReadOnly;
}

void ThskPalmTable::SetReadOnly(bool value) {
  FReadOnly = value;
}

void ThskPalmTable::Open() {
  SetActive(true);
}

void ThskPalmTable::Close() {
  SetActive(false);
}

// Compares names without regard to case and returns the first match, so of two fields with the
// same name only the one with the lower index is found. An unknown name gives nullptr.
ThskPalmField* ThskPalmTable::FindField(std::string_view name) {
  // A definition added inside an open update bracket has no field object yet: it gets one here,
  // and the end of the bracket rebuilds them all.
  FFields->AddMissing();
  for (int i = 0; i < FieldCount(); ++i) {
    ThskPalmField* field = FFields->Items(i);
    if (AnsiSameText(field->FieldName(), name)) return field;
  }
  return nullptr;
}

// For callers that need the field: an unknown name raises EPalmDBError here, where FindField
// returns nullptr.
ThskPalmField* ThskPalmTable::FieldByName(std::string_view name) {
  ThskPalmField* field = FindField(name);
  if (field == nullptr) throw EPalmDBError(Format(SPalmDbFieldNotFound, {name}));
  return field;
}

bool ThskPalmTable::TableExists() {
  return false;
}

// An event without a handler is skipped. Exceptions of a handler pass through, so one thrown in a
// Before event keeps the steps that follow it from running.
void ThskPalmTable::Fire(const TNotifyEvent& event) {
  if (event) event(this);
}

void ThskPalmTable::DoBeforeClose() {
  Fire(OnBeforeClose);
}
void ThskPalmTable::DoAfterClose() {
  Fire(OnAfterClose);
}
void ThskPalmTable::DoBeforeOpen() {
  Fire(OnBeforeOpen);
}
void ThskPalmTable::DoAfterOpen() {
  Fire(OnAfterOpen);
}
void ThskPalmTable::DoBeforeRecChange() {
  Fire(OnBeforeRecChange);
}
void ThskPalmTable::DoAfterRecChange() {
  Fire(OnAfterRecChange);
}
void ThskPalmTable::DoBeforeEdit() {
  Fire(OnBeforeEdit);
}
void ThskPalmTable::DoAfterEdit() {
  Fire(OnAfterEdit);
}
void ThskPalmTable::DoBeforeInsert() {
  Fire(OnBeforeInsert);
}
void ThskPalmTable::DoAfterInsert() {
  Fire(OnAfterInsert);
}
void ThskPalmTable::DoBeforePost() {
  Fire(OnBeforePost);
}
void ThskPalmTable::DoAfterPost() {
  Fire(OnAfterPost);
}
void ThskPalmTable::DoBeforeCancel() {
  Fire(OnBeforeCancel);
}
void ThskPalmTable::DoAfterCancel() {
  Fire(OnAfterCancel);
}
void ThskPalmTable::DoBeforeDelete() {
  Fire(OnBeforeDelete);
}
void ThskPalmTable::DoAfterDelete() {
  Fire(OnAfterDelete);
}
void ThskPalmTable::DoBeforeTableCreate() {
  Fire(OnBeforeTableCreate);
}
void ThskPalmTable::DoAfterTableCreate() {
  Fire(OnAfterTableCreate);
}

// Data is emptied first, so without a handler the caller gets an empty text and an unmoved
// DataPos. RemoteToLocalRecord calls OnReadField itself instead, since it has to know whether a
// handler took the field.
void ThskPalmTable::DoReadField(const void* pData, std::int32_t DataSize, std::int32_t FieldIndex,
                                std::uint32_t& DataPos, std::string& Data) {
  Data.clear();
  if (OnReadField) OnReadField(this, pData, DataSize, FieldIndex, DataPos, Data);
}

// Starts from an empty Variant, so that nothing the caller left in Data can pass for a handler's
// answer.
void ThskPalmTable::DoWriteField(std::int32_t FieldIndex, Variant& Data) {
  Data = Variant();
  if (OnWriteField) OnWriteField(this, FieldIndex, Data);
}

// ---- The record codec -------------------------------------------------------------------------

std::int32_t StrToIntOrZero(std::string_view text) {
  // A field that was never set holds the empty text, which StrToInt would refuse. Any other text
  // that is no number still raises; the functions below follow the same rule.
  return text.empty() ? 0 : StrToInt(text);
}

std::int64_t StrToInt64OrZero(std::string_view text) {
  return text.empty() ? 0 : StrToInt64(text);
}

double StrToFloatOrZero(std::string_view text) {
  return text.empty() ? 0.0 : StrToFloat(text);
}

TDateTime StrToDateOrZero(std::string_view text) {
  return text.empty() ? 0.0 : StrToDate(text);
}

TDateTime StrToDateTimeOrZero(std::string_view text) {
  return text.empty() ? 0.0 : StrToDateTime(text);
}

namespace {

// The types of even fixed size, which number alignment moves to even offsets.
bool IsEvenFixedSize(ThskPalmFieldType type) {
  switch (type) {
    case ptWord:
    case ptDate:
    case ptTime:
    case ptDateTime:
    case ptLong:
    case ptInt64:
    case ptSingle:
    case ptDouble:
      return true;
    // ptByte has an odd size, and ptString and ptCustom have no fixed one, so these three may
    // start at any offset.
    default:
      return false;
  }
}

// The bytes a field takes: the type's fixed size, or for texts and raw bytes the definition's
// Size (a negative Size counts as 0).
std::uint64_t DefinedSize(const ThskPalmFieldDef& def) {
  // A negative entry in the size table means that the definition's own Size counts. The comparison
  // keeps a type beyond ptCustom from indexing past the table.
  std::int32_t size = def.DataType() <= ptCustom ? PalmFieldTypeSizes[def.DataType()] : 0;
  if (size < 0) size = def.Size();
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

bool IsVariableText(const ThskPalmFieldDef& def) {
  // Such a text has no length in its definition; only its zero byte marks its end in the record.
  return def.DataType() == ptString && DefinedSize(def) == 0;
}

// A ptString value as the record holds it: up to its first zero byte, which ends a text there.
std::string_view StoredText(const std::string& text) {
  std::string_view view(text);
  // Without a zero byte find gives npos, and substr then returns the whole text.
  return view.substr(0, view.find('\0'));
}

// Moves a position up to the next multiple of the alignment: with alignment 4, position 5 becomes
// (5 / 4 + 1) * 4 = 8, while 8 stays. Alignment 0 means none and must be caught before the
// division.
std::uint64_t AlignUp(std::uint64_t position, std::uint32_t alignment) {
  if (alignment == 0 || position % alignment == 0) return position;
  return (position / alignment + 1) * alignment;
}

std::uint64_t ReadBigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  // Each step moves the earlier bytes up by 8 bits: 0x12 followed by 0x34 gives 0x1234.
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

void WriteBigEndian(std::uint8_t* bytes, std::uint64_t value, int count) {
  // Fills from the last byte to the first, so the lowest bits end up last. Bits above the given
  // count of bytes are dropped.
  for (int i = count - 1; i >= 0; --i) {
    bytes[i] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

// A double at single precision, rounded to the nearest. A value a little beyond the largest
// single (as its own text of 15 digits is) rounds to it; from half a step beyond it, where the
// next step would be 2 to the 128th, values become infinities.
float ToSingle(double value) {
  constexpr float kMax = std::numeric_limits<float>::max();
  // The largest single is 2^128 - 2^104 and the steps below it are 2^104 wide, so half a step is
  // 2^103. The sum is exact in a double.
  constexpr double kRoundsToInfinity = double{kMax} + 0x1p103;
  if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  // Converting a double outside the range of float is undefined in C++, so values in this last
  // half step are clamped rather than cast.
  if (value > kMax) return kMax;
  if (value < -kMax) return -kMax;
  return static_cast<float>(value);
}

// The number of bytes an OnWriteField answer gives: its high bound plus one.
std::uint64_t AnsweredBytes(const Variant& data) {
  // The array is taken to start at 0: a high bound of 3 means 4 bytes, and one of -1 means none.
  std::int32_t high = data.HighBound();
  return high < 0 ? 0 : static_cast<std::uint64_t>(high) + 1;
}

// Copies bytes between a record and a value. A count of 0 touches neither address, either of
// which may then be null: a record whose fields take no bytes has no buffer.
void CopyBytes(void* to, const void* from, std::size_t count) {
  if (count > 0) std::memcpy(to, from, count);
}

// The largest record the Sync Manager's 16-bit buffer size can carry.
constexpr std::uint64_t kMaxRecordSize = 0xFFFF;

}  // namespace

void ThskPalmRemoteTable::RemoteToLocalRecord(const std::uint8_t* pData, std::int32_t DataSize) {
  // Gives FValues one empty text for each definition, so fields that the record does not reach
  // read as empty.
  ClearFields();
  FRecordEmpty = DataSize <= 0;
  if (FRecordEmpty) return;
  const auto size = static_cast<std::uint64_t>(DataSize);
  const ThskPalmFieldDefs& defs = *FieldDefs();
  const bool numAlign = FOptions.Contains(opNumAlign);
  // With this option the last ptString of a run is followed by padding up to the alignment;
  // without it no ptString is.
  const bool stringsAlign = FOptions.Contains(opStringsAlign);
  // Kept in 64 bits, so that adding a field's size to a position set by a handler cannot wrap
  // around and pass the range checks below.
  std::uint64_t p = 0;
  // A handler may change the definitions; the values keep the length they were given above.
  for (int i = 0; i < defs.Count() && static_cast<std::size_t>(i) < FValues.size(); ++i) {
    const ThskPalmFieldDef& def = *defs.Items(i);
    // Stored by index once decoded: a handler may have replaced the list meanwhile.
    auto store = [this, i](std::string text) {
      if (static_cast<std::size_t>(i) < FValues.size()) {
        FValues[static_cast<std::size_t>(i)] = std::move(text);
      }
    };
    // The handler comes before the codec. When it returns normally, its text and position are
    // final and no alignment is applied; EAbort hands the field back to the codec, and other
    // exceptions end the decoding.
    if (OnReadField) {
      // The handler's position has only 32 bits, so a larger one is clamped instead of wrapped to
      // a small offset.
      auto dataPos = static_cast<std::uint32_t>(std::min<std::uint64_t>(p, UINT32_MAX));
      std::string data;
      try {
        OnReadField(this, pData, DataSize, i, dataPos, data);
        store(std::move(data));
        p = dataPos;
        continue;
      } catch (const EAbort&) {
        // The codec decodes the field itself, from where the handler left the position.
        p = dataPos;
      }
    }
    const ThskPalmFieldType type = def.DataType();
    // A ptByte at offset 0 leaves p at 1; a ptWord after it then starts at 2, and byte 1 is
    // padding.
    if (numAlign && IsEvenFixedSize(type) && p % 2 != 0) ++p;
    const std::uint64_t n = DefinedSize(def);
    if (type == ptCustom && n == 0) {
      // Raw bytes of size 0 take nothing of the record: they read as the empty text also at
      // its end, where the encoder puts them after the last byte.
      store(std::string());
      p = AlignUp(p, defs.Alignment());
      continue;
    }
    // A record may end before the last definition. The remaining fields then stay empty, unless
    // StrictFields makes this an error.
    if (p >= size) {
      if (!defs.StrictFields()) return;
      throw EPalmDBError(SPalmDbFieldBeyondRecord);
    }
    // A field cut in the middle is an error even without StrictFields: decoding it would read past
    // the record's data.
    if (n > 0 && p + n > size) throw EPalmDBError(SPalmDbFieldBeyondRecord);
    const std::uint8_t* at = pData + p;
    const auto* chars = reinterpret_cast<const char*>(at);
    std::string value;
    switch (type) {
      case ptString:
        if (n == 0) {
          // A text must end with its zero byte inside the record.
          const void* zero = std::memchr(at, 0, static_cast<std::size_t>(size - p));
          if (zero == nullptr) throw EPalmDBError(SPalmDbFieldBeyondRecord);
          value.assign(chars,
                       static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - at));
          // The zero byte is passed over too: "abc" moves the position by 4.
          p += value.size() + 1;
        } else {
          // A text of fixed size may fill its whole field, in which case it has no zero byte and
          // all n bytes belong to it.
          const void* zero = std::memchr(at, 0, static_cast<std::size_t>(n));
          value.assign(chars, zero == nullptr ? static_cast<std::size_t>(n)
                                              : static_cast<std::size_t>(
                                                    static_cast<const std::uint8_t*>(zero) - at));
        }
        break;
      case ptCustom:
        value.assign(chars, static_cast<std::size_t>(n));
        break;
      case ptByte:
        value = IntToStr(at[0]);
        break;
      case ptWord:
        // Words are unsigned: the bytes FF FF read as 65535, not -1.
        value = IntToStr(static_cast<std::int64_t>(ReadBigEndian(at, 2)));
        break;
      case ptLong:
        // The cast by way of 32 unsigned bits restores the sign: FF FF FF FF reads as -1.
        value =
            IntToStr(static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadBigEndian(at, 4))));
        break;
      case ptInt64:
        value = IntToStr(static_cast<std::int64_t>(ReadBigEndian(at, 8)));
        break;
      case ptSingle:
        value = FloatToStr(std::bit_cast<float>(static_cast<std::uint32_t>(ReadBigEndian(at, 4))));
        break;
      case ptDouble:
        value = FloatToStr(std::bit_cast<double>(ReadBigEndian(at, 8)));
        break;
      case ptDate:
        value = DateToStr(PalmDateToDateTime(static_cast<std::uint16_t>(ReadBigEndian(at, 2))));
        break;
      case ptTime:
        // Hours byte first, as the desktop's 16-bit form holds it in its low byte.
        value = PalmTimeToStr(static_cast<std::uint16_t>(at[0] | at[1] << 8));
        break;
      case ptDateTime: {
        ThskPalmDateTime palm;
        CopyBytes(palm.data(), at, palm.size());
        value = DateTimeToStr(PalmDateTimeToDateTime(palm));
        break;
      }
    }
    store(std::move(value));
    p += n;  // a variable text (n 0) has moved past its zero byte already
    const bool exempt =
        type == ptString &&
        (!stringsAlign || (i + 1 < defs.Count() && defs.Items(i + 1)->DataType() == ptString));
    if (!exempt) p = AlignUp(p, defs.Alignment());
  }
}

// Works in two passes over the definitions: the first adds up the size, the second fills a buffer
// of exactly that size. OnWriteField is therefore called twice for each field and should answer
// both times with the same number of bytes; a longer second answer can raise, a shorter one can
// leave zeros at the end.
std::vector<std::uint8_t> ThskPalmRemoteTable::LocalToRemoteRecord() {
  const ThskPalmFieldDefs& defs = *FieldDefs();
  const bool numAlign = FOptions.Contains(opNumAlign);
  const bool stringsAlign = FOptions.Contains(opStringsAlign);
  auto valueOf = [this](int i) -> const std::string& {
    // The definitions may have grown since FValues was last sized, so the index is checked against
    // the values.
    if (i < 0 || static_cast<std::size_t>(i) >= FValues.size()) RaiseListIndexError(i);
    return FValues[static_cast<std::size_t>(i)];
  };
  auto byteCount = [&](const ThskPalmFieldDef& def, int i) -> std::uint64_t {
    // The zero byte counts as well: "abc" takes 4 bytes, and an empty text takes 1.
    if (IsVariableText(def)) return StoredText(valueOf(i)).size() + 1;
    return DefinedSize(def);
  };
  auto exempt = [&](const ThskPalmFieldDef& def, int i) {
    return IsVariableText(def) &&
           (!stringsAlign || (i + 1 < defs.Count() && defs.Items(i + 1)->DataType() == ptString));
  };
  // A handler's answer for the field, or false when it hands the field back.
  auto askHandler = [this](int i, Variant& data) {
    if (!OnWriteField) return false;
    // EAbort means that the handler leaves this field to the codec; other exceptions leave the
    // encoder.
    try {
      OnWriteField(this, i, data);
      return true;
    } catch (const EAbort&) {
      return false;
    }
  };

  // Size pass.
  std::uint64_t p = 0;
  for (int i = 0; i < defs.Count(); ++i) {
    const ThskPalmFieldDef& def = *defs.Items(i);
    // A new Variant for each field, so that the answer for one cannot be taken for the answer for
    // the next.
    Variant data;
    if (askHandler(i, data)) {
      // Bytes from a handler are placed as they come, with no alignment before or after them.
      p += AnsweredBytes(data);
      continue;
    }
    if (numAlign && IsEvenFixedSize(def.DataType()) && p % 2 != 0) ++p;
    p += byteCount(def, i);
    if (!exempt(def, i)) p = AlignUp(p, defs.Alignment());
  }
  // The Sync Manager's block carries the size in 16 bits.
  if (p > kMaxRecordSize) throw Exception(SPalmDbRecordBeyondLimits);
  const std::uint64_t size = p;
  // Starts as zeros, which padding and the unused rest of fixed fields rely on: the fill pass
  // skips those bytes.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);

  // Fill pass.
  p = 0;
  for (int i = 0; i < defs.Count(); ++i) {
    const ThskPalmFieldDef& def = *defs.Items(i);
    Variant data;
    if (askHandler(i, data)) {
      const std::int32_t high = data.HighBound();
      for (std::int32_t k = 0; k <= high; ++k) {
        // Reached when the handler's second answer is longer than the size pass allowed for.
        if (p >= size) throw Exception(SPalmDbRecordBeyondLimits);
        // Only the low 8 bits of each element are kept.
        buffer[static_cast<std::size_t>(p++)] =
            static_cast<std::uint8_t>(data.Element(k).AsInteger());
      }
      continue;
    }
    const ThskPalmFieldType type = def.DataType();
    if (numAlign && IsEvenFixedSize(type) && p % 2 != 0) ++p;
    const std::uint64_t count = byteCount(def, i);
    // A handler can change field values between the passes, so the room is checked again before
    // anything is written.
    if (p + count > size) throw Exception(SPalmDbRecordBeyondLimits);
    std::uint8_t* at = buffer.data() + p;
    const std::string& text = valueOf(i);
    switch (type) {
      case ptString:
      case ptCustom: {
        std::string_view bytes = type == ptString ? StoredText(text) : std::string_view(text);
        // A variable text takes its bytes and a zero byte; a fixed field its first bytes, the
        // rest staying zero.
        std::size_t copied = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes.size(), IsVariableText(def) ? count - 1 : count));
        CopyBytes(at, bytes.data(), copied);
        break;
      }
      case ptByte:
        // Numbers too large for the field lose their high bits, here and for ptWord: 300 is stored
        // in a byte as 44.
        at[0] = static_cast<std::uint8_t>(StrToIntOrZero(text));
        break;
      case ptWord:
        WriteBigEndian(at, static_cast<std::uint16_t>(StrToIntOrZero(text)), 2);
        break;
      case ptLong:
        WriteBigEndian(at, static_cast<std::uint32_t>(StrToIntOrZero(text)), 4);
        break;
      case ptInt64:
        WriteBigEndian(at, static_cast<std::uint64_t>(StrToInt64OrZero(text)), 8);
        break;
      case ptSingle:
        // ToSingle rounds the value and takes care of those outside the range of a float before
        // the bits are taken.
        WriteBigEndian(at, std::bit_cast<std::uint32_t>(ToSingle(StrToFloatOrZero(text))), 4);
        break;
      case ptDouble:
        WriteBigEndian(at, std::bit_cast<std::uint64_t>(StrToFloatOrZero(text)), 8);
        break;
      case ptDate:
        WriteBigEndian(at, DateTimeToPalmDate(StrToDateOrZero(text)), 2);
        break;
      case ptTime: {
        std::uint16_t time = StrToPalmTime(text);
        // Low byte first, unlike the other numbers, because the desktop's form holds the hours
        // there.
        at[0] = static_cast<std::uint8_t>(time & 0xFF);
        at[1] = static_cast<std::uint8_t>(time >> 8);
        break;
      }
      case ptDateTime: {
        ThskPalmDateTime palm;
        DateTimeToPalmDateTime(palm, StrToDateTimeOrZero(text));
        CopyBytes(at, palm.data(), palm.size());
        break;
      }
    }
    p += count;
    if (!exempt(def, i)) p = AlignUp(p, defs.Alignment());
  }
  return buffer;
}

// ---- The remote table -------------------------------------------------------------------------

namespace {

// A read buffer of the size the Sync Manager fills, taken for one read and freed after it.
class TReadBuffer {
 public:
  // The bytes are left uninitialised, so only as many as Placed allows may be read after a call.
  TReadBuffer() : data_(std::make_unique_for_overwrite<std::uint8_t[]>(SYNC_READ_BUFFER_SIZE)) {}
  std::uint8_t* Data() const noexcept { return data_.get(); }
  // The bytes the Sync Manager reports, never more than the buffer holds.
  static std::int32_t Placed(std::uint32_t reported) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(reported, SYNC_READ_BUFFER_SIZE));
  }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
};

// Fills in what the record reads have in common; the caller adds the category, index or ID. The
// block only borrows the buffer's memory, so the buffer must outlive its use.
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
  // A block marked as modified would be written to the handheld when the table closes.
  FAppInfo.SetModified(false);
  SetReadOnly(false);
  if (Designing()) FCreatorID = DefaultCreatorID;
}

ThskPalmRemoteTable::~ThskPalmRemoteTable() {
  if (Active()) {
    try {
      // Calls InternalClose rather than Close, so no close events are fired from a table that is
      // being destroyed.
      InternalClose();
    } catch (...) {
      // A table that goes away cannot report that its database did not close.
    }
  }
}

void ThskPalmRemoteTable::Loaded() {
  ThskPalmTable::Loaded();
  // Runs once the stored properties are set, so the default fills in only for a creator ID that
  // they left empty.
  if (FCreatorID.empty()) FCreatorID = DefaultCreatorID;
}

void ThskPalmRemoteTable::CheckActive() const {
  if (!Active()) throw EPalmDBError(SPalmDbOpenRequired);
}

void ThskPalmRemoteTable::CheckBrowsing() const {
  // Guards the methods that would replace or delete the record while its values are being edited.
  if (Editing()) throw EPalmDBError(SPalmDbInEditMode);
}

void ThskPalmRemoteTable::FieldDefsChanged() {
  // FValues keeps its length here and changes it only at the next ClearFields, which is why
  // GetFieldValue and SetFieldValue check the index against it.
  Fields()->Rebuild();
}

// Values are kept as texts and converted at each read according to the field's type, so a text
// that does not fit its type raises here.
Variant ThskPalmRemoteTable::GetFieldValue(std::int32_t index) {
  CheckActive();
  const ThskPalmFieldType type = FieldDefs()->Items(index)->DataType();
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
      // A date or time that is not set is returned as an empty text, not as the date that zero
      // stands for.
      if (text.empty()) return Variant(std::string());
      return VarFromDateTime(StrToDateTime(text));
    case ptString:
    case ptInt64:
      return Variant(text);
    case ptSingle:
      // The text may have more digits than a single holds; rounding here gives the caller the
      // value that the record will hold.
      return Variant(static_cast<double>(ToSingle(StrToFloatOrZero(text))));
    case ptDouble:
      return Variant(StrToFloatOrZero(text));
    case ptCustom: {
      // Raw bytes become an array with low bound 0. An empty text gives a high bound of -1, an
      // array without elements.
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

// Stores the value as text without checking it against the field's type; a text that is no number
// raises later, when GetFieldValue or LocalToRemoteRecord converts it.
void ThskPalmRemoteTable::SetFieldValue(std::int32_t index, const Variant& value) {
  // While FDbSaving is set, values may be filled in without an open table.
  if (!Active() && !FDbSaving) throw EPalmDBError(SPalmDbOpenRequired);
  if (ReadOnly()) throw EPalmDBError(SPalmDbReadOnly);
  std::string text;
  if (value.IsArray()) {
    // The counter has 64 bits, so it can pass a high bound of the largest 32-bit number without
    // overflowing.
    for (std::int64_t k = value.LowBound(); k <= value.HighBound(); ++k) {
      text += static_cast<char>(value.Element(static_cast<std::int32_t>(k)).AsInteger() & 0xFF);
    }
  } else {
    text = value.AsString();
  }
  if (index < 0 || static_cast<std::size_t>(index) >= FValues.size()) RaiseListIndexError(index);
  FValues[static_cast<std::size_t>(index)] = std::move(text);
}

void ThskPalmRemoteTable::SetActive(bool value) {
  if (value == Active()) return;
  if (Designing()) throw EPalmDBError(SPalmDbRuntimeOnly);
  if (value) {
    DoBeforeOpen();
    InternalOpen();
    // FState is set before the After event, so its handler already sees the table in its new
    // state; the same holds for closing.
    FState = tsBrowse;
    DoAfterOpen();
  } else {
    DoBeforeClose();
    InternalClose();
    FState = tsClosed;
    DoAfterClose();
  }
}

// Opens the database, loads its application info block and fetches the first record. The handle is
// stored first, because the steps that follow use it.
void ThskPalmRemoteTable::InternalOpen() {
  std::uint8_t mode = eDbRead;
  if (!ReadOnly()) mode |= eDbWrite;
  if (FOptions.Contains(opShowSecret)) mode |= eDbShowSecret;
  std::uint8_t handle = 0;
  std::int32_t result = SyncOpenDB(FTableName.c_str(), FCardNum, &handle, mode);
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  FHandle = handle;

  {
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

  // Needed for an empty database: FetchRecord decodes nothing when it finds no record, and FValues
  // would keep its former length and texts.
  ClearFields();
  FRecNo = 0;
  FetchRecord();
}

void ThskPalmRemoteTable::InternalClose() {
  bool blockTooLarge = false;
  if (FAppInfo.Modified()) {
    if (FAppInfo.Size() > static_cast<std::int64_t>(kMaxRecordSize)) {
      // Only noted here and raised at the end: throwing now would leave the database open.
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
  // Cleared before an error is raised, so that a handle whose close failed is not used again.
  FHandle = 0;
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  if (blockTooLarge) throw EPalmDBError(SPalmDbAppInfoTooLarge);
}

// Picks one of four reads. A category filter of -1 means all categories; opModified limits the
// reading to modified records. Only the plain read without either goes by FRecNo, while the others
// continue from the position that the Sync Manager keeps.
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
  // Only the first Next after a Post may see this flag set.
  FPosted = false;
  if (result == SYNCERR_NOT_FOUND) {
    // No further record: the position becomes the record count, which makes Eof true, and the ID
    // of 0 makes Delete refuse.
    FRecNo = RecordCount();
    FRecordAttributes = 0;
    FRecordID = 0;
    // A record inserted from here takes the filter's category: with filter 3 WriteRecord sends 3,
    // and with -1 it sends 0.
    FRecordCategory = static_cast<std::int8_t>(FCategoryFilter);
    return;
  }
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  RemoteToLocalRecord(buffer.Data(), TReadBuffer::Placed(info.RecordSize));
  FRecordAttributes = info.Attributes;
  FRecordID = info.RecordID;
  FRecordCategory = static_cast<std::int8_t>(info.CategoryID & 0xFF);
}

void ThskPalmRemoteTable::WriteRecord() {
  // Encoded before the Sync Manager is called, so a value that cannot be converted leaves the
  // database as it was.
  std::vector<std::uint8_t> record = LocalToRemoteRecord();
  TRawRecordInfo info{};
  info.FileHandle = FHandle;
  // ID 0 asks the Sync Manager for a new record; the ID it assigns is taken from the block after
  // the write.
  info.RecordID = FState == tsEdit ? FRecordID : 0;
  info.Attributes = FRecordAttributes;
  info.CategoryID = FRecordCategory == -1
                        ? 0
                        : static_cast<std::uint16_t>(static_cast<std::int16_t>(FRecordCategory));
  info.RecordSize = static_cast<std::uint32_t>(record.size());
  // Cannot lose bits: LocalToRemoteRecord refuses records larger than 0xFFFF bytes.
  info.BufferSize = static_cast<std::uint16_t>(record.size());
  info.Buffer = record.data();
  CheckSyncError(SyncWriteRec(&info));
  FRecordID = info.RecordID;
  // An inserted record leaves the table at its end position, so Eof is true after the Post.
  if (FState == tsInsert) FRecNo = RecordCount();
}

// Makes no checks of its own: Delete and DeleteRecordById have checked the state before.
// OnAfterDelete fires only when the deletion succeeded.
void ThskPalmRemoteTable::DeleteRecord(std::int32_t id) {
  DoBeforeDelete();
  TRawRecordInfo info{};
  info.FileHandle = FHandle;
  info.RecordID = id;
  CheckSyncError(SyncDeleteRec(&info));
  DoAfterDelete();
}

void ThskPalmRemoteTable::ClearFields() {
  FValues.assign(static_cast<std::size_t>(FieldDefs()->Count()), std::string());
}

void ThskPalmRemoteTable::SetTableName(const std::string& value) {
  if (value == FTableName) return;
  // The name belongs to the open database, so a new one closes the table first. The other setters
  // that call Close do the same, and none of them opens it again.
  Close();
  FTableName = value;
}

void ThskPalmRemoteTable::SetCreatorID(const std::string& value) {
  if (value == FCreatorID) return;
  Close();
  // Runs after Close, so a refused value leaves the table closed and FCreatorID unchanged.
  StrToCreatorID(value);  // refuses what is no creator ID
  FCreatorID = value;
}

void ThskPalmRemoteTable::SetTableType(const std::string& value) {
  if (value == FTableType) return;
  Close();
  // A database type has the same form as a creator ID, so the same check serves both.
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

// Replaces the block in memory only; InternalClose writes it to the database if it counts as
// modified then.
void ThskPalmRemoteTable::LoadAppInfo(TStream& source) {
  CheckActive();
  if (ReadOnly()) throw EPalmDBError(SPalmDbReadOnly);
  FAppInfo.Clear();
  FAppInfo.LoadFromStream(source);
}

void ThskPalmRemoteTable::SetCategoryFilter(std::int8_t value) {
  if (value == FCategoryFilter) return;
  CheckActive();
  CheckBrowsing();
  // Allowed are -1 for no filter and the categories 0 to 14; 15 is refused.
  if (value < -1 || value > 14) throw EPalmDBError(Format(SPalmDbInvalidCategory, {value}));
  FCategoryFilter = value;
  DoBeforeRecChange();
  FetchRecord();
  DoAfterRecChange();
}

void ThskPalmRemoteTable::SetCreateFlags(ThskPalmCreateFlags value) {
  // Unlike the setters above, this one raises on an open table instead of closing it.
  if (Active()) throw EPalmDBError(SPalmDbCloseRequired);
  FCreateFlags = value;
}

void ThskPalmRemoteTable::SetDbSaving(bool value) {
  FDbSaving = value;
  // Sizes FValues to the definitions, so that SetFieldValue has places to store into although no
  // table was opened.
  if (value) ClearFields();
}

std::int32_t ThskPalmRemoteTable::RecordCount() {
  CheckActive();
  std::uint16_t count = 0;
  // Asked of the Sync Manager at every call, so each Eof costs such a call as well.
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
  // The count itself is allowed: with 10 records, 0 to 9 read a record, and 10 is the end
  // position, where nothing is read.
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
  // An open table proves that its database exists, so no second open is tried.
  if (Active()) return true;
  std::uint8_t handle = 0;
  std::int32_t result = SyncOpenDB(FTableName.c_str(), FCardNum, &handle, eDbRead);
  if (result == SYNCERR_NONE) {
    SyncCloseDB(handle);
    return true;
  }
  if (result == SYNCERR_NOT_FOUND) return false;
  // Only "not found" counts as a missing table; other errors, such as a lost connection, are
  // raised rather than reported as false.
  RaiseSyncError(result);
}

// An open table is emptied through its own handle. For a closed one the database is opened just
// for the purge and closed again, and the table stays closed.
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
  try {
    result = SyncPurgeAllRecs(handle);
  } catch (...) {
    // No database may stay open behind the table's back.
    try {
      SyncCloseDB(handle);
    } catch (...) {
    }
    throw;
  }
  // Closes before the purge result is checked, because CheckSyncError may throw.
  SyncCloseDB(handle);
  CheckSyncError(result);
}

std::uint8_t ThskPalmRemoteTable::CreateFlagsToDbFlags() const {
  // Indexed by the position of the flag in ThskPalmCreateFlag. The last two bits are not in rising
  // order, so a shift could not replace the table: members 0 and 3 give 0x04 | 0x40 = 0x44.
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
  // Cut at the first zero byte and to one byte less than the array, so that the zeros from info{}
  // always end the name.
  name = name.substr(0, std::min<std::size_t>(name.find('\0'), sizeof info.Name - 1));
  std::memcpy(info.Name, name.data(), name.size());
  info.Flags = CreateFlagsToDbFlags();
  info.DbType = StrToCreatorID(FTableType);
  info.CardNumber = static_cast<std::uint8_t>(FCardNum);
  info.Version = FVersion;
  info.Reserved = 0;
  CheckSyncError(SyncCreateDB(&info));
  // The new database comes back open, and the table goes on with its handle: it is browsing
  // afterwards without InternalOpen or the open events.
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
  // The category and modified reads continue from the Sync Manager's own position, which must go
  // back together with FRecNo.
  CheckSyncError(SyncResetRecordIndex(FHandle));
  FRecNo = 0;
  FetchRecord();
  DoAfterRecChange();
}

void ThskPalmRemoteTable::Last() {
  CheckActive();
  CheckBrowsing();
  // Stands behind the last record, not on it, and fires no record change events, unlike First.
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
  // Without a filter, the first Next after a Post keeps FRecNo where it is. FetchRecord then
  // clears FPosted, so the Next after that moves on.
  if (!(FPosted && FCategoryFilter == -1)) ++FRecNo;
  FetchRecord();
  DoAfterRecChange();
}

void ThskPalmRemoteTable::Prior() {
  // Going back is not offered; SetRecNo can move to an earlier position.
  throw ENotImplError("Prior");
}

void ThskPalmRemoteTable::Edit() {
  CheckActive();
  CheckBrowsing();
  DoBeforeEdit();
  // Only the state changes: FValues already holds the current record, and WriteRecord will send
  // its ID.
  FState = tsEdit;
  DoAfterEdit();
}

void ThskPalmRemoteTable::Insert() {
  CheckActive();
  CheckBrowsing();
  DoBeforeInsert();
  FState = tsInsert;
  // A new record must not inherit the attributes of the record that was current. FRecordCategory
  // is kept, so the new record goes to that category.
  FRecordAttributes = 0;
  ClearFields();
  DoAfterInsert();
}

void ThskPalmRemoteTable::Append() {
  Insert();
}

void ThskPalmRemoteTable::Post() {
  CheckActive();
  if (!Editing()) throw EPalmDBError(SPalmDbEditModeRequired);
  DoBeforePost();
  // If the write fails, the table stays in its editing state, and the caller can correct the
  // values and post again, or cancel.
  WriteRecord();
  FPosted = true;
  FState = tsBrowse;
  DoAfterPost();
}

void ThskPalmRemoteTable::Cancel() {
  CheckActive();
  if (!Editing()) throw EPalmDBError(SPalmDbEditModeRequired);
  DoBeforeCancel();
  // Only the state goes back; FValues keeps the edited texts until a record is read or the values
  // are cleared.
  FState = tsBrowse;
  DoAfterCancel();
}

void ThskPalmRemoteTable::Delete() {
  CheckActive();
  CheckBrowsing();
  // These IDs mean that there is no current record, as after Last or on an empty table.
  if (FRecordID == 0 || FRecordID == -1) throw EPalmDBError(SPalmDbActiveRecordRequired);
  DeleteRecord(FRecordID);
  // Reads again without advancing FRecNo, so that the deleted record does not stay the current
  // one.
  FetchRecord();
}

void ThskPalmRemoteTable::DeleteRecordById(std::int32_t id) {
  // Deleting the current record has to go through Delete, which fetches another one; any other ID
  // leaves the current record and its values alone.
  if (id == FRecordID) {
    Delete();
    return;
  }
  CheckActive();
  CheckBrowsing();
  DeleteRecord(id);
}

bool ThskPalmRemoteTable::GotoRecordById(std::int32_t id) {
  // The record is already current, so nothing is read and no event fires.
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
  if (result == SYNCERR_NOT_FOUND) {
    // The former record is no longer current: the table goes to position 0 without a record ID,
    // and OnAfterRecChange does not fire.
    FRecNo = 0;
    FRecordAttributes = 0;
    FRecordID = 0;
    return false;
  }
  if (result != SYNCERR_NONE) RaiseSyncError(result);
  FRecordCategory = static_cast<std::int8_t>(info.CategoryID & 0xFF);
  // Takes over the record's index from the block, so that a following Next goes on from the record
  // found.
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

bool IdentToFieldType(std::string_view name, ThskPalmFieldType& type) {
  // A new field type needs its entry here too, or its name cannot be turned into a type.
  static constexpr std::pair<std::string_view, ThskPalmFieldType> kNames[] = {
      {"ptByte", ptByte},     {"ptWord", ptWord},         {"ptDate", ptDate},
      {"ptTime", ptTime},     {"ptDateTime", ptDateTime}, {"ptLong", ptLong},
      {"ptString", ptString}, {"ptInt64", ptInt64},       {"ptSingle", ptSingle},
      {"ptDouble", ptDouble}, {"ptCustom", ptCustom}};
  return FindIdent(kNames, name, type);
}

bool IdentToRemoteTableOption(std::string_view name, ThskPalmRemoteTableOption& option) {
  static constexpr std::pair<std::string_view, ThskPalmRemoteTableOption> kNames[] = {
      {"opShowSecret", opShowSecret},
      {"opArchived", opArchived},
      {"opModified", opModified},
      {"opStringsAlign", opStringsAlign},
      {"opNumAlign", opNumAlign}};
  return FindIdent(kNames, name, option);
}
