// Objects, persistent objects and components with an owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

// An index outside a list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  using Exception::Exception;
  ~EListError() override;
};

// Streams: a failure to read or write, and a file that cannot be created or opened
// ("Cannot create file "%s". %s", "Cannot open file "%s". %s").
class EStreamError : public Exception {
 public:
  using Exception::Exception;
  ~EStreamError() override;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ~EFCreateError() override;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ~EFOpenError() override;
};
// A read or write that moved fewer bytes than asked: "Stream read error", "Stream write error".
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ~EReadError() override;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  ~EWriteError() override;
};

// Raises EListError "List index out of bounds (%d)" with the index.
[[noreturn]] void RaiseListIndexError(std::int64_t index);

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};

// A notification event: a handler bound to its object, called with the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose properties can be copied from another one of its kind.
class TPersistent : public TObject {
 public:
  ~TPersistent() override;
  // The base refuses: copying is only possible between classes that know each other.
  virtual void Assign(const TPersistent& source);
  // The object that owns this one as one of its properties, or null.
  virtual TPersistent* GetOwner() const;
};

// A component: it has an owner, which frees it, a name and a tag, and knows whether it is being
// designed or loaded from a stored form. Components are made with `new` and handed to their
// owner at construction; one made without an owner belongs to whoever made it.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const noexcept { return owner_; }
  const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::int32_t Tag() const noexcept { return tag_; }
  void SetTag(std::int32_t tag) noexcept { tag_ = tag; }

  int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;

  // Component state: designing (inside a form designer) and loading (its stored form is being
  // applied).
  bool Designing() const noexcept { return designing_; }
  bool IsLoading() const noexcept { return loading_; }
  // A component made inside a designer is marked before its construction, through its owner:
  // components owned by a designing component are designing too.
  void SetDesigning(bool designing) noexcept { designing_ = designing; }
  void SetLoading(bool loading) noexcept { loading_ = loading; }

  // Called once a stored form has set every property of the component.
  virtual void Loaded();

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component) noexcept;

  TComponent* owner_;
  std::string name_;
  std::int32_t tag_ = 0;
  bool designing_ = false;
  bool loading_ = false;
  std::vector<TComponent*> components_;
};

// ---- Streams ----------------------------------------------------------------------------------

enum class TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position.
class TStream : public TObject {
 public:
  ~TStream() override;

  // Move up to `count` bytes and answer how many were moved.
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  // Moves the position and answers the new one.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(std::int64_t newSize) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  std::int64_t Size();

  // Move exactly `count` bytes, or raise EReadError "Stream read error" / EWriteError "Stream
  // write error".
  void ReadBuffer(void* buffer, std::int32_t count);
  void WriteBuffer(const void* buffer, std::int32_t count);
  // Copies `count` bytes from the source's position, or, for 0, the whole source from its start;
  // answers the number of bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A stream in a growable block of memory. Its capacity, the bytes allocated, is at least its
// size; writing past the end grows both.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Gives the stream exactly `newSize` bytes (new ones are zero) and keeps the position, moved
  // back to the end when it lies beyond it.
  void SetSize(std::int64_t newSize) override;

  // The stream's bytes; null while nothing is allocated.
  const std::uint8_t* Memory() const noexcept { return memory_.empty() ? nullptr : memory_.data(); }
  std::uint8_t* Memory() noexcept { return memory_.empty() ? nullptr : memory_.data(); }
  std::int64_t Capacity() const noexcept { return static_cast<std::int64_t>(memory_.size()); }

  // Frees the memory: size, capacity and position 0.
  void Clear();
  // The whole content of the source, read from its start, becomes the stream's content.
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& destination);

 protected:
  // Allocates exactly `newCapacity` bytes, keeping the bytes that fit; size and position are cut
  // to the new capacity. Raises EStreamError "Out of memory while expanding memory stream".
  void SetCapacity(std::int64_t newCapacity);

 private:
  std::vector<std::uint8_t> memory_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

// ---- Collections ------------------------------------------------------------------------------

class TCollection;

// An item of a collection. The collection owns its items; an item that is freed leaves its
// collection first.
class TCollectionItem : public TPersistent {
 public:
  // Joins the collection (when one is given) as its last item.
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const noexcept { return collection_; }
  // Leaves the current collection and joins the new one; null leaves it without joining another,
  // and the item then belongs to the caller.
  void SetCollection(TCollection* value);
  // The item's position in its collection; -1 outside one.
  int Index() const;
  // Moves the item to another position; the others close up.
  void SetIndex(int value);
  // The item's name as a designer lists it.
  virtual std::string DisplayName() const;

 protected:
  // For items whose own fields must stand before they join: they call SetCollection themselves.
  TCollectionItem() = default;
  // Reports a change of the item (or, with allItems, of the whole collection) to the collection,
  // unless an update is under way.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

// An ordered list of items of one class, with update brackets. Every change made outside a
// bracket is reported through Update at once; a bracket reports once when it ends.
class TCollection : public TPersistent {
 public:
  TCollection() = default;
  ~TCollection() override;

  int Count() const noexcept { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 to Count - 1.
  TCollectionItem* Items(int index) const;
  // The item at the index copies the given one.
  void SetItems(int index, const TCollectionItem& value);

  // A new item of the collection's item class at the end.
  TCollectionItem* Add();
  void Delete(int index);
  // Frees every item, inside an update bracket of its own.
  void Clear();

  void BeginUpdate() noexcept { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const noexcept { return updateCount_; }

  // From another collection: clears this one and adds a copy of every item of the source,
  // inside one update bracket.
  void Assign(const TPersistent& source) override;

 protected:
  // Makes a new item of the collection's item class, joined to this collection.
  virtual TCollectionItem* NewItem();
  // A change: of one item, or of the collection as a whole when `item` is null.
  virtual void Update(TCollectionItem* item);
  // Reports a change of the whole collection unless an update is under way.
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void MoveItem(int from, int to);

  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
};

// A non-visual container of components, built from its stored form by the class deriving from
// it.
class TDataModule : public TComponent {
 public:
  explicit TDataModule(TComponent* owner) : TComponent(owner) {}
  ~TDataModule() override;
};
