/*
 * Exercises a memory stream that grows as it is written and a collection that owns its items. The
 * stream tests look at the whole buffer after writes, seeks, resizing and copying between streams.
 * The collection tests watch the Update calls reaching a recording subclass, where a null item
 * stands for a change to the list and a pointer for a change to that item. Changes made between
 * BeginUpdate and EndUpdate are reported once, when the outermost bracket closes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rtl/Classes.h"

namespace {

// The explicit length keeps zero bytes inside the data, which a string built from the pointer
// alone would stop at.
std::string Content(TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<std::size_t>(stream.Size()));
}

// A collection that records every change it hears of.
class TRecordingCollection : public TCollection {
 public:
  std::vector<TCollectionItem*> updates;

 protected:
  // Keeps bare pointers, so once an item is freed its entry may be compared but not followed.
  void Update(TCollectionItem* item) override { updates.push_back(item); }
};

// An item with a value of its own, copied by Assign.
class TValueItem : public TCollectionItem {
 public:
  // Joins the collection in the body, when value is already set, so a report raised by joining
  // meets a finished item.
  explicit TValueItem(TCollection* collection) : TCollectionItem() { SetCollection(collection); }
  int value = 0;
  void Assign(const TPersistent& source) override {
    if (const auto* item = dynamic_cast<const TValueItem*>(&source)) {
      value = item->value;
      return;
    }
    TCollectionItem::Assign(source);
  }
  void Touch() { Changed(false); }
};

class TValueCollection : public TRecordingCollection {
 protected:
  // Decides what Add creates, which makes the static_casts to TValueItem below valid.
  TCollectionItem* NewItem() override { return new TValueItem(this); }
};

}  // namespace

TEST(MemoryStream, WritesReadsAndSeeks) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_GE(stream.Capacity(), 6);
  stream.SetPosition(2);
  stream.WriteBuffer("XY", 2);
  EXPECT_EQ(Content(stream), "abXYef");
  // Two before the end of 6 is position 4, so the request for 8 bytes yields just "ef".
  stream.Seek(-2, TSeekOrigin::soEnd);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer), "ef");
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_THROW(stream.ReadBuffer(buffer, 1), EReadError);

  // Writing past the end leaves zero bytes in the gap.
  stream.SetPosition(8);
  stream.WriteBuffer("!", 1);
  EXPECT_EQ(Content(stream), std::string("abXYef\0\0!", 9));

  stream.SetPosition(9);
  // The position, 9, lies past the new end and is pulled back to 3.
  stream.SetSize(3);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(Content(stream), "abX");

  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, LoadsAndCopiesWholeStreams) {
  TMemoryStream source;
  source.WriteBuffer("hello", 5);
  TMemoryStream target;
  target.WriteBuffer("previous content", 16);
  target.LoadFromStream(source);
  EXPECT_EQ(Content(target), "hello");

  TMemoryStream copy;
  source.SetPosition(3);
  // A count of 0 copies the whole source from its start: 5 bytes, although the position is 3.
  EXPECT_EQ(copy.CopyFrom(source, 0), 5);
  EXPECT_EQ(Content(copy), "hello");
  source.SetPosition(1);
  // Any other count starts at the source's position, so 2 bytes from position 1 add "el".
  EXPECT_EQ(copy.CopyFrom(source, 2), 2);
  EXPECT_EQ(Content(copy), "helloel");
  EXPECT_THROW(copy.CopyFrom(source, 10), EReadError);
}

TEST(Collection, ReportsChangesOutsideBrackets) {
  TRecordingCollection collection;
  TCollectionItem* first = collection.Add();
  TCollectionItem* second = collection.Add();
  EXPECT_EQ(collection.updates, (std::vector<TCollectionItem*>{nullptr, nullptr}));
  EXPECT_EQ(second->Index(), 1);

  collection.updates.clear();
  second->SetIndex(0);
  EXPECT_EQ(collection.Items(0), second);
  EXPECT_EQ(first->Index(), 1);
  EXPECT_EQ(collection.updates.size(), 1u);
  second->SetIndex(0);  // already there
  EXPECT_EQ(collection.updates.size(), 1u);

  collection.BeginUpdate();
  collection.BeginUpdate();
  collection.Add();
  collection.Delete(0);
  collection.EndUpdate();
  // Still the one report from SetIndex: the inner EndUpdate leaves a bracket open.
  EXPECT_EQ(collection.updates.size(), 1u);
  collection.EndUpdate();
  EXPECT_EQ(collection.updates.size(), 2u);

  collection.updates.clear();
  delete first;  // an item that is freed leaves its collection
  EXPECT_EQ(collection.Count(), 1);
  EXPECT_EQ(collection.updates.size(), 1u);

  collection.updates.clear();
  collection.Clear();
  EXPECT_EQ(collection.Count(), 0);
  EXPECT_EQ(collection.updates.size(), 1u);

  try {
    collection.Items(0);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (0)");
  }
}

TEST(Collection, ItemChangesNameTheItem) {
  TValueCollection collection;
  auto* item = static_cast<TValueItem*>(collection.Add());
  collection.updates.clear();
  item->Touch();
  EXPECT_EQ(collection.updates, (std::vector<TCollectionItem*>{item}));
  collection.BeginUpdate();
  item->Touch();
  EXPECT_EQ(collection.updates.size(), 1u);
  collection.EndUpdate();
}

TEST(Collection, AssignCopiesItemsInOneBracket) {
  TValueCollection source;
  for (int v : {1, 2, 3}) static_cast<TValueItem*>(source.Add())->value = v;
  TValueCollection target;
  target.Add();
  target.updates.clear();
  target.Assign(source);
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(static_cast<TValueItem*>(target.Items(2))->value, 3);
  EXPECT_EQ(target.updates.size(), 1u);
  EXPECT_NE(target.Items(0), source.Items(0));

  // Copies the value 2 into the item already there, through TValueItem::Assign.
  target.SetItems(0, *source.Items(1));
  EXPECT_EQ(static_cast<TValueItem*>(target.Items(0))->value, 2);

  TPersistent notACollection;
  EXPECT_THROW(target.Assign(notACollection), EConvertError);
}

TEST(Collection, ItemsMoveBetweenCollections) {
  TRecordingCollection a;
  TRecordingCollection b;
  TCollectionItem* item = a.Add();
  item->SetCollection(&b);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(b.Items(0), item);
  // Detaching hands the item to the caller, who has to delete it.
  item->SetCollection(nullptr);
  EXPECT_EQ(item->Index(), -1);
  delete item;  // no longer owned by either
  EXPECT_EQ(b.Count(), 0);
}
