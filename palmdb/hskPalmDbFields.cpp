// The table unit's field definitions, field objects and table base, and its exceptions.
#include <memory>
#include <utility>

#include "os/Locale.h"
#include "palmdb/hskPalmDb.h"
#include "rtl/ScopeGuard.h"

// Holds the description of a table's fields and gives access to their values. The definitions
// carry name, type and size, while a field object holds just its index and its list, and passes
// reads and writes on to the table's GetFieldValue and SetFieldValue. Changes made through the
// definitions' setters travel up through the collection to the table's FieldDefsChanged. The table
// base owns both lists and supplies the event calls around its operations.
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

void ThskPalmFieldDef::SetFieldName(const std::string& value) {
  // An equal value returns early, so the table is not notified when nothing changes.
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

// Copies straight into the members instead of using the setters, so no Changed call is made from
// here. A source of another class is left to the base.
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

// Refusing a null table here lets SetAlignment and Update use FTable without a check.
ThskPalmFieldDefs::ThskPalmFieldDefs(ThskPalmTable* table) : FTable(table) {
  if (table == nullptr) throw EPalmDBError(SPalmDbNoFieldDefsOwner);
}

ThskPalmFieldDefs::~ThskPalmFieldDefs() = default;

ThskPalmFieldDef* ThskPalmFieldDefs::Add() {
  return static_cast<ThskPalmFieldDef*>(TCollection::Add());
}

// The checked cast means callers get a real definition or an exception, never null.
ThskPalmFieldDef* ThskPalmFieldDefs::Items(int index) const {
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
  // Alignment belongs to the whole list and not to an item, so the table is told directly instead
  // of through Changed.
  FTable->FieldDefsChanged();
}

TPersistent* ThskPalmFieldDefs::GetOwner() const {
  return FTable;
}

TCollectionItem* ThskPalmFieldDefs::NewItem() {
  // The constructor joins the item to this collection itself, so it is already a member when
  // returned.
  return new ThskPalmFieldDef(this);
}

// The item is ignored: a change to one definition and a change to the whole list reach the table
// alike.
void ThskPalmFieldDefs::Update(TCollectionItem* /*item*/) {
  FTable->FieldDefsChanged();
}

// ---- Field objects ----------------------------------------------------------------------------

ThskPalmField::ThskPalmField(ThskPalmFields* fields, int index) : FIndex(index), FFields(fields) {}

ThskPalmField::~ThskPalmField() = default;

ThskPalmTable* ThskPalmField::Table() const {
  return FFields->Table();
}

std::string ThskPalmField::FieldName() const {
  // The name is looked up by position at each call, so a renamed definition shows at once without
  // a rebuild.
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

// Destroys the existing field objects first, so pointers obtained earlier from Items or FindField
// must not be used afterwards.
void ThskPalmFields::Rebuild() {
  Clear();
  int count = FTable->FieldCount();
  FItems.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) FItems.push_back(std::make_unique<ThskPalmField>(this, i));
}

void ThskPalmFields::AddMissing() {
  int count = FTable->FieldCount();
  // Starts at the present count: with two objects and three fields, just index 2 is added.
  // Existing objects stay where they are, so pointers to them remain valid.
  for (int i = Count(); i < count; ++i) FItems.push_back(std::make_unique<ThskPalmField>(this, i));
}

void ThskPalmFields::Clear() {
  FItems.clear();
}

// The pointer is borrowed; the list keeps ownership.
ThskPalmField* ThskPalmFields::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[static_cast<std::size_t>(index)].get();
}

void ThskPalmFields::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const ThskPalmFields*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Values are matched by position, not by name, and the counts are compared before the first
  // write. If a later SetValue throws, the fields before it keep their new values.
  if (other->Count() != Count()) throw EPalmDBError(SPalmDbFieldCountMismatch);
  for (int i = 0; i < Count(); ++i) Items(i)->SetValue(other->Items(i)->Value());
  // The record's attributes and category follow as far as the two tables let them: a failure
  // while reading or writing either is dropped.
  DropFailure([&] { FTable->SetRecordAttributes(other->Table()->RecordAttributes()); });
  // Wrapped separately from the attributes, so a failure there does not stop the category from
  // being copied.
  DropFailure([&] { FTable->SetRecordCategory(other->Table()->RecordCategory()); });
}

// ---- The table base ---------------------------------------------------------------------------

ThskPalmTable::ThskPalmTable(TComponent* owner)
    : TComponent(owner),
      FFieldDefs(std::make_unique<ThskPalmFieldDefs>(this)),
      FFields(std::make_unique<ThskPalmFields>(this)) {}

ThskPalmTable::~ThskPalmTable() {
  // The definitions go first; their collection tells nobody.
  FFieldDefs.reset();
  // Field objects find their names through the definitions, which are gone by now, so nothing may
  // ask for a name during this step.
  FFields.reset();
}

void ThskPalmTable::SetFieldDefs(const ThskPalmFieldDefs& value) {
  // Copies the contents into the table's own collection, so pointers to that collection stay
  // valid.
  FFieldDefs->Assign(value);
}

// Does nothing at this level; it is the point where changes to definitions or alignment arrive.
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

ThskPalmField* ThskPalmTable::FindField(std::string_view name) {
  // A definition added inside an open update bracket has no field object yet: it gets one here,
  // and the end of the bracket rebuilds them all.
  FFields->AddMissing();
  for (int i = 0; i < FieldCount(); ++i) {
    ThskPalmField* field = FFields->Items(i);
    // The comparison ignores case, and the first match in index order wins when names are
    // duplicated.
    if (AnsiSameText(field->FieldName(), name)) return field;
  }
  return nullptr;
}

// Unlike FindField, which answers null for an unknown name, this raises, so its result can be used
// unchecked.
ThskPalmField* ThskPalmTable::FieldByName(std::string_view name) {
  ThskPalmField* field = FindField(name);
  if (field == nullptr) throw EPalmDBError(Format(SPalmDbFieldNotFound, {name}));
  return field;
}

bool ThskPalmTable::TableExists() {
  return false;
}

// An event without a handler is skipped; otherwise the table passes itself as the sender.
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

void ThskPalmTable::DoReadField(const void* pData, std::int32_t DataSize, std::int32_t FieldIndex,
                                std::uint32_t& DataPos, std::string& Data) {
  // Cleared first, so the handler starts from an empty text and the caller gets one when no
  // handler is set. DataPos then also stays as passed in. RemoteToLocalRecord calls OnReadField
  // itself and does not come through here.
  Data.clear();
  if (OnReadField) OnReadField(this, pData, DataSize, FieldIndex, DataPos, Data);
}

void ThskPalmTable::DoWriteField(std::int32_t FieldIndex, Variant& Data) {
  // Drops whatever the caller had in Data, so without a handler the result is an empty Variant and
  // not an old value.
  Data = Variant();
  if (OnWriteField) OnWriteField(this, FieldIndex, Data);
}
