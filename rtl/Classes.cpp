/*
 * Implements owned components, byte streams and collections that report their changes. Owners
 * delete what they own, and each destructor takes the dying object off its owner's list, which is
 * what ends the deleting loops. The stream base builds its exact reads, writes and copies on the
 * virtual Read, Write and Seek of the derived stream. Collection changes end in the virtual
 * Update, which is held back while updateCount_ is above 0, so BeginUpdate and EndUpdate must be
 * paired.
 */
#include "rtl/Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

// Defining these virtual destructors out of line gives each class's virtual table and type
// information one home on platforms that place them with the first such function.
EListError::~EListError() = default;
EStreamError::~EStreamError() = default;
EFCreateError::~EFCreateError() = default;
EFOpenError::~EFOpenError() = default;
EReadError::~EReadError() = default;
EWriteError::~EWriteError() = default;

void RaiseListIndexError(std::int64_t index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

TObject::~TObject() = default;

TPersistent::~TPersistent() = default;

// Reached when no override knows the source's class; TCollection::Assign falls back to it for a
// source that is no collection.
void TPersistent::Assign(const TPersistent& /*source*/) {
  throw EConvertError("Cannot assign the source object to this object");
}

TPersistent* TPersistent::GetOwner() const {
  return nullptr;
}

// The designing flag is copied from the owner once, here; changing the owner's flag later does not
// reach components that already exist.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    designing_ = owner_->Designing();
    owner_->InsertComponent(this);
  }
}

TComponent::~TComponent() {
  // Owned components go first, the last made first; each one takes itself off the list.
  while (!components_.empty()) {
    delete components_.back();
  }
  // A component deleted directly leaves its owner's list too, so the owner will not delete it a
  // second time.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) RaiseListIndexError(index);
  return components_[static_cast<std::size_t>(index)];
}

// An override has to call this one, or IsLoading stays true until someone calls SetLoading.
void TComponent::Loaded() {
  loading_ = false;
}

void TComponent::InsertComponent(TComponent* component) {
  components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) noexcept {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it != components_.end()) components_.erase(it);
}

// ---- Streams ----------------------------------------------------------------------------------

TStream::~TStream() = default;

// Measured by seeking to the end and back, so the position must be saved first: at position 10 of
// 50 bytes it answers 50 and returns to 10.
std::int64_t TStream::Size() {
  std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
  std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

// A count of 0 never reaches Read, so the buffer may then be null. After a short read the bytes
// already moved stay in the buffer.
void TStream::ReadBuffer(void* buffer, std::int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::int64_t copied = 0;
  // The buffer holds at most 64 KB: 150000 bytes go in chunks of 65536, 65536 and 18928. An empty
  // source gives an empty buffer and the loop does not run.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 65536)));
  while (copied < count) {
    auto chunk = static_cast<std::int32_t>(
        std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(buffer.size())));
    // A source that ends early raises here; the chunks written before stay in this stream.
    source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    copied += chunk;
  }
  return copied;
}

TMemoryStream::~TMemoryStream() = default;

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  // Seek does not confine the position, so it can be negative or past the end; both read nothing.
  if (position_ < 0 || count <= 0 || position_ >= size_) return 0;
  // With size 10 and position 7, a request for 8 bytes moves 3.
  std::int64_t available = std::min<std::int64_t>(size_ - position_, count);
  std::memcpy(buffer, memory_.data() + static_cast<std::size_t>(position_),
              static_cast<std::size_t>(available));
  position_ += available;
  return static_cast<std::int32_t>(available);
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (position_ < 0 || count < 0) return 0;
  std::int64_t end = position_ + count;
  if (end > size_) {
    // Growing by at least half keeps many small writes from reallocating each time: a full
    // capacity of 1000 becomes 1500 for one more byte. When the position was past the end, the gap
    // lies in bytes that resize filled with zeros.
    if (end > Capacity()) SetCapacity(std::max(end, Capacity() + Capacity() / 2));
    size_ = end;
  }
  if (count > 0) {
    std::memcpy(memory_.data() + static_cast<std::size_t>(position_), buffer,
                static_cast<std::size_t>(count));
  }
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning:
      position_ = offset;
      break;
    case TSeekOrigin::soCurrent:
      position_ += offset;
      break;
    case TSeekOrigin::soEnd:
      // The offset is added, so -4 stands four bytes before the end.
      position_ = size_ + offset;
      break;
  }
  return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) newSize = 0;
  std::int64_t oldPosition = position_;
  // Capacity becomes exactly the new size, so spare room left by earlier writes is given up.
  SetCapacity(newSize);
  size_ = newSize;
  position_ = oldPosition > newSize ? newSize : oldPosition;
}

void TMemoryStream::SetCapacity(std::int64_t newCapacity) {
  if (newCapacity < 0) newCapacity = 0;
  if (newCapacity == 0) {
    // Swapping with an empty vector releases the block; clear() would keep it allocated.
    std::vector<std::uint8_t>().swap(memory_);
  } else {
    // Sizes and positions are 32-bit on the platform's streams.
    if (newCapacity > std::numeric_limits<std::int32_t>::max()) {
      throw EStreamError("Out of memory while expanding memory stream");
    }
    try {
      if (newCapacity < Capacity()) {
        // Shrinking copies into a new, smaller vector, since resize would keep the old block.
        // Pointers obtained from Memory() are invalid afterwards.
        std::vector<std::uint8_t>(memory_.data(),
                                  memory_.data() + static_cast<std::size_t>(newCapacity))
            .swap(memory_);
      } else {
        memory_.resize(static_cast<std::size_t>(newCapacity));
      }
    } catch (const std::bad_alloc&) {
      // The old block, size and position are still intact here, as they are cut only after the
      // allocation has succeeded.
      throw EStreamError("Out of memory while expanding memory stream");
    }
  }
  if (size_ > newCapacity) size_ = newCapacity;
  if (position_ > newCapacity) position_ = newCapacity;
}

void TMemoryStream::Clear() {
  // Straight to the memory: Clear is no size change that derived streams hear of.
  std::vector<std::uint8_t>().swap(memory_);
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  std::int64_t count = source.Size();
  // Makes the room first, so the source is read straight into the block. The position is not
  // rewound, only cut to the new size.
  SetSize(count);
  if (count != 0) source.ReadBuffer(memory_.data(), static_cast<std::int32_t>(count));
}

void TMemoryStream::SaveToStream(TStream& destination) {
  // Writes the `size_` bytes in use from the start, not the spare capacity, and leaves this
  // stream's position alone.
  if (size_ != 0) destination.WriteBuffer(memory_.data(), static_cast<std::int32_t>(size_));
}

// ---- Collections ------------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) {
  // Joining may call the collection's Update at once, while only the base part of a derived item
  // exists; such items use the default constructor and join later.
  SetCollection(collection);
}

TCollectionItem::~TCollectionItem() {
  SetCollection(nullptr);
}

// Joining the same collection again changes nothing, not even the order. A real move reports to
// both collections, the old one first.
void TCollectionItem::SetCollection(TCollection* value) {
  if (collection_ == value) return;
  if (collection_ != nullptr) collection_->RemoveItem(this);
  if (value != nullptr) value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (collection_ == nullptr) return -1;
  const auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
  int current = Index();
  // An item outside a collection has index -1 and is left alone. A target out of range raises in
  // MoveItem before the list is touched.
  if (current >= 0 && current != value) {
    collection_->MoveItem(current, value);
    Changed(true);
  }
}

std::string TCollectionItem::DisplayName() const {
  return "TCollectionItem";
}

void TCollectionItem::Changed(bool allItems) {
  if (collection_ != nullptr && collection_->updateCount_ == 0) {
    // Null stands for the whole collection. A change inside a bracket is not recorded here; the
    // report at its end does not tell which item changed.
    collection_->Update(allItems ? nullptr : this);
  }
}

TCollection::~TCollection() {
  // The collection is going: its items leave without anyone hearing of it.
  updateCount_ = 1;
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

void TCollection::SetItems(int index, const TCollectionItem& value) {
  // The item class must override Assign, or the inherited one raises EConvertError.
  Items(index)->Assign(value);
}

TCollectionItem* TCollection::Add() {
  return NewItem();
}

void TCollection::Delete(int index) {
  // The item's destructor takes it off the list and reports the change, so no erase is needed
  // here.
  delete Items(index);
}

void TCollection::Clear() {
  BeginUpdate();
  {
    // Closes the bracket only when the block fails. The normal EndUpdate stands outside the block,
    // so an exception from Update there cannot close the bracket twice.
    const scope_fail endUpdate([this] { EndUpdate(); });
    while (!items_.empty()) delete items_.back();
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  // Brackets nest: going from 2 to 1 stays silent, and only the step to 0 reports.
  --updateCount_;
  Changed();
}

void TCollection::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCollection*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  {
    const scope_fail endUpdate([this] { EndUpdate(); });
    Clear();
    // Add makes items of this collection's own class, whose Assign must accept the source's items.
    // If one copy fails, the items added so far remain.
    for (const TCollectionItem* item : other->items_) Add()->Assign(*item);
  }
  EndUpdate();
}

// The constructor joins the item to the collection, so Add inserts nothing itself; an override
// must likewise return an item that has already joined.
TCollectionItem* TCollection::NewItem() {
  return new TCollectionItem(this);
}

void TCollection::Update(TCollectionItem* /*item*/) {}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  // Linked before the report, so that Update finds the list and the item in agreement.
  item->collection_ = this;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  // The link is cleared before Changed, so during the report the item already counts as outside
  // the collection.
  item->collection_ = nullptr;
  Changed();
}

// `to` is the final index, counted after the removal: moving A from 0 to 2 in A B C D gives B C D
// and then B C A D. `from` is not checked; SetIndex passes the item's current index.
void TCollection::MoveItem(int from, int to) {
  if (to < 0 || to >= Count()) RaiseListIndexError(to);
  TCollectionItem* item = items_[static_cast<std::size_t>(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

TDataModule::~TDataModule() = default;
