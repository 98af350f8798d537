// The reading of stored forms: creation, stored order, collections, events, Loaded, failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Streaming.h"

namespace {

// What the reading did, in order.
std::vector<std::string>& Trace() {
  // A local static, created at first use and shared by the parts, the collections and the tests.
  // It outlives each test, so the fixture empties it before the next one.
  static std::vector<std::string> trace;
  return trace;
}

// Derives from Exception directly and not from EReadError, so a test can tell a failure raised by
// a setter from one raised by the reading itself.
class ETestSetting : public Exception {
 public:
  using Exception::Exception;
};

enum class TMode { Slow, Fast };
// An unknown ident answers false and leaves `mode` as it was. The case with "mdMedium" relies on
// this to get "Invalid property value".
bool IdentToMode(std::string_view ident, TMode& mode) {
  if (ident == "mdSlow") mode = TMode::Slow;
  if (ident == "mdFast") mode = TMode::Fast;
  return ident == "mdSlow" || ident == "mdFast";
}

// Keeps the names in the order they were included, duplicates too, so a test can compare the order
// as well as the content.
struct TOptions {
  std::vector<std::string> names;
  void Include(const std::string& name) { names.push_back(name); }
};
// Writes `name` before it checks the prefix, so the answer alone tells whether the name counts:
// "opA" is accepted, while "xB" is refused although it was copied.
bool IdentToOption(std::string_view ident, std::string& name) {
  name = ident;
  return ident.starts_with("op");
}

// Persistent but no component: it can be an item of a collection, while a form that stores it as a
// child is refused with "cannot be created".
class TTestItem : public TPersistent {
 public:
  std::string Title;
  std::int32_t Size = 0;
};

// A collection of its own, with the update bracket of a real one.
class TTestItems {
 public:
  // Counts the open brackets. Add reads the count to record whether an item was made inside one,
  // which is how the tests see the order of the calls.
  void BeginUpdate() {
    ++updating;
    Trace().push_back("BeginUpdate");
  }
  void EndUpdate() {
    --updating;
    Trace().push_back("EndUpdate");
  }
  // Destroys the items, so a reference that Add gave out earlier is no longer valid afterwards.
  void Clear() {
    Trace().push_back("Clear");
    items.clear();
  }
  // The reference stays valid while further items are added, because the vector moves only the
  // owning pointers and not the items they point at.
  TTestItem& Add() {
    Trace().push_back(updating > 0 ? "Add inside" : "Add outside");
    items.push_back(std::make_unique<TTestItem>());
    return *items.back();
  }
  int updating = 0;
  std::vector<std::unique_ptr<TTestItem>> items;
};

class TTestFont : public TPersistent {
 public:
  std::string Name;
};

// Carries one member for each form a stored property can take: plain value, ident, set,
// sub-object, collection and event. Count and Caption go through setters that leave a trace; Flag,
// Mode, Options and Font are written directly and leave none.
class TTestPart : public TComponent {
 public:
  // Records only whether there is an owner, since the stored name has not been given to the part
  // at this point.
  explicit TTestPart(TComponent* owner) : TComponent(owner) {
    Trace().push_back("create " + std::string(owner != nullptr ? "owned" : "unowned"));
  }
  // The name can still be read here, because the base class part is destroyed only after this body
  // has run.
  ~TTestPart() override { Trace().push_back("free " + Name()); }

  void SetCount(std::int32_t value) {
    // Recorded before the check, so a refused value shows up in the trace too. For -1 the entry is
    // written, the failure is raised and Count keeps its old value.
    Trace().push_back(Name() + ".Count" + (IsLoading() ? " loading" : ""));
    if (value < 0) throw ETestSetting("The count must not be negative");
    Count = value;
  }
  void SetCaption(std::string value) {
    Trace().push_back(Name() + ".Caption");
    Caption = std::move(value);
  }
  void Loaded() override {
    TComponent::Loaded();
    Trace().push_back("Loaded " + Name());
  }

  std::int32_t Count = 0;
  std::string Caption;
  bool Flag = false;
  TMode Mode = TMode::Slow;
  TOptions Options;
  TTestFont Font;
  TTestItems Items;
  TNotifyEvent OnPing;
  std::function<void(int)> OnValue;
  // Points at the child without owning it; a nested part has the root as its owner.
  TTestPart* Inner = nullptr;
};

// A part whose stored properties are all its parent class's.
class TTestSubPart : public TTestPart {
 public:
  using TTestPart::TTestPart;
};

// The root that the forms are read into. Its two fields are filled by the name of the stored
// component, and its two methods are the targets that stored events name.
class TTestRoot : public TComponent {
 public:
  explicit TTestRoot(TComponent* owner) : TComponent(owner) {}
  void Loaded() override {
    TComponent::Loaded();
    Trace().push_back("Loaded root");
  }
  // Ping and Value take different parameters on purpose: wiring OnPing to Value must fail with
  // "does not fit the event", so their signatures must stay apart.
  void Ping(TObject* sender) { pings.push_back(sender); }
  void Value(int value) { values.push_back(value); }

  TTestPart* First = nullptr;
  TTestPart* Second = nullptr;
  std::vector<TObject*> pings;
  std::vector<int> values;
};

// Built once, by the function that initialises the static, and constant from then on, so all tests
// share one registry. The second argument of Add names the parent class, and is empty where there
// is none.
const TClassRegistry& Registry() {
  static const TClassRegistry registry = [] {
    TClassRegistry r;
    // Registered without a Children handler, which is why a plain TComponent named Box is refused
    // as the parent of another component.
    r.Add<TComponent>("TComponent", "");
    r.Add<TTestItem>("TTestItem", "")
        .Property("Title", [](TTestItem& i, const TStoredValue& v) { i.Title = v.AsText(); })
        .Property("Size", [](TTestItem& i, const TStoredValue& v) { i.Size = v.AsInteger(); });
    r.Add<TTestFont>("TTestFont", "").Property("Name", [](TTestFont& f, const TStoredValue& v) {
      f.Name = v.AsText();
    });
    // Each entry ties a stored name to the code that applies its value. Font is registered as an
    // object, so "Font.Name" is looked up among the properties of TTestFont; "Font.Size" fails
    // there because that class registers no Size.
    r.Add<TTestPart>("TTestPart", "TComponent")
        .Property("Count", [](TTestPart& p, const TStoredValue& v) { p.SetCount(v.AsInteger()); })
        .Property("Caption", [](TTestPart& p, const TStoredValue& v) { p.SetCaption(v.AsText()); })
        .Property("Flag", [](TTestPart& p, const TStoredValue& v) { p.Flag = v.AsBoolean(); })
        .Property("Mode", [](TTestPart& p,
                             const TStoredValue& v) { p.Mode = IdentValue<TMode>(v, IdentToMode); })
        .Property("Options",
                  [](TTestPart& p, const TStoredValue& v) {
                    // Every ident of the set has to pass IdentToOption. With "opA" and "xB" the
                    // second is refused, and the whole value then counts as invalid.
                    p.Options = SetValue<TOptions, std::string>(v, IdentToOption);
                  })
        .Object("Font", "TTestFont", [](TTestPart& p) -> TPersistent& { return p.Font; })
        .Collection("Items",
                    [](TTestPart& p) {
                      // The closures below capture the part's own collection through this
                      // reference, so they remain usable after the function has returned, for as
                      // long as the part lives.
                      TTestItems& items = p.Items;
                      // The four closures are told apart by position: open the bracket, clear, add
                      // an item, close the bracket. Swapping two of them would change the order
                      // that the trace checks.
                      return TStoredCollectionTarget{
                          [&items] { items.BeginUpdate(); }, [&items] { items.Clear(); },
                          [&items] {
                            // Names the class beside the new item, so that the item's stored
                            // properties are looked up among those registered for TTestItem.
                            return TStoredTarget{&items.Add(), "TTestItem"};
                          },
                          [&items] { items.EndUpdate(); }};
                    })
        .Event("OnPing", &TTestPart::OnPing)
        .Event("OnValue", &TTestPart::OnValue)
        .Children([](TTestPart& part, TComponent& child) {
          // Each call overwrites Inner, so the last child handed over is the one that stays. A
          // child that is no TTestPart gives null.
          part.Inner = dynamic_cast<TTestPart*>(&child);
        });
    // Registers no properties, so Count and Caption of a stored TTestSubPart can only come from
    // the entries of its parent class.
    r.Add<TTestSubPart>("TTestSubPart", "TTestPart");
    // Field ties the stored name of a component to a pointer of the root, and Method makes a
    // function available to stored events. Nested has no field here and is reached through Inner.
    r.Add<TTestRoot>("TTestRoot", "TComponent")
        .Field("First", &TTestRoot::First)
        .Field("Second", &TTestRoot::Second)
        .Method("Ping", &TTestRoot::Ping)
        .Method("Value", &TTestRoot::Value);
    return r;
  }();
  return registry;
}

using namespace stored;

class StreamingTest : public ::testing::Test {
 protected:
  void SetUp() override { Trace().clear(); }

  // Reads the description and answers the message of the failure it raised.
  std::string ReadFailure(const TStoredObject& form) {
    // Only an EReadError is turned into text; any other failure passes through to the test. A
    // reading that succeeds answers "no failure", which then shows up in the comparison.
    try {
      ReadStoredForm(root_, form, Registry());
    } catch (const EReadError& failure) {
      return failure.Message();
    }
    return "no failure";
  }

  // The test framework makes a new fixture object for each test, so every test starts with an
  // empty root. Within one test the root is shared by all readings.
  TTestRoot root_{nullptr};
};

}  // namespace

// Follows one form through the whole reading. First uses nearly every kind of property and holds a
// nested part, while Second stores Count before Caption, so that the stored order can be told from
// the registered one.
TEST_F(StreamingTest, CreatesSetsInStoredOrderThenGivesLoaded) {
  Object form{"TTestRoot",
              "Root",
              {},
              {{"TTestPart",
                "First",
                {{"Caption", "one"},
                 {"Count", 3},
                 {"Flag", true},
                 {"Mode", Ident{"mdFast"}},
                 {"Options", Set{{"opA", "opB"}}},
                 {"Font.Name", "Arial"}},
                {{"TTestSubPart", "Nested", {{"Count", 1}}}}},
               {"TTestSubPart", "Second", {{"Count", 2}, {"Caption", "two"}}}}};
  ReadStoredForm(root_, form, Registry());

  EXPECT_EQ(root_.Name(), "Root");
  // First, Nested and Second: the root owns the nested part as well, although it is stored under
  // First.
  ASSERT_EQ(root_.ComponentCount(), 3);
  ASSERT_NE(root_.First, nullptr);
  ASSERT_NE(root_.Second, nullptr);
  EXPECT_EQ(root_.First->Owner(), &root_);
  EXPECT_EQ(root_.First->Caption, "one");
  EXPECT_EQ(root_.First->Count, 3);
  EXPECT_TRUE(root_.First->Flag);
  EXPECT_EQ(root_.First->Mode, TMode::Fast);
  EXPECT_EQ(root_.First->Options.names, (std::vector<std::string>{"opA", "opB"}));
  EXPECT_EQ(root_.First->Font.Name, "Arial");
  ASSERT_NE(root_.First->Inner, nullptr);
  EXPECT_EQ(root_.First->Inner->Name(), "Nested");
  EXPECT_EQ(root_.First->Inner->Owner(), &root_);
  // The derived class takes its parent class's setters.
  EXPECT_NE(dynamic_cast<TTestSubPart*>(root_.Second), nullptr);
  EXPECT_EQ(root_.Second->Caption, "two");
  EXPECT_FALSE(root_.IsLoading());
  EXPECT_FALSE(root_.First->IsLoading());

  // A part is created, gets its properties and then its children before the next sibling is
  // created. Loaded comes only after the whole form has been read, for the root first and then for
  // the parts in the order of their creation.
  EXPECT_EQ(Trace(),
            (std::vector<std::string>{"create owned", "First.Caption", "First.Count loading",
                                      "create owned", "Nested.Count loading", "create owned",
                                      "Second.Count loading", "Second.Caption", "Loaded root",
                                      "Loaded First", "Loaded Nested", "Loaded Second"}));
}

TEST_F(StreamingTest, FillsACollectionInsideOneUpdateBracket) {
  // A stored list with items replaces the collection's: it is cleared first; an empty stored
  // list leaves the collection as it is.
  Object form{"TTestRoot",
              "Root",
              {},
              {{"TTestPart",
                "First",
                {{"Items", Items{{Item{{{"Title", "a"}, {"Size", 1}}}, Item{{{"Title", "b"}}}}}},
                 {"Count", 1}}},
               {"TTestPart", "Second", {{"Items", Items{}}}}}};
  ReadStoredForm(root_, form, Registry());
  ASSERT_EQ(root_.First->Items.items.size(), 2u);
  EXPECT_EQ(root_.First->Items.items[0]->Title, "a");
  EXPECT_EQ(root_.First->Items.items[0]->Size, 1);
  EXPECT_EQ(root_.First->Items.items[1]->Title, "b");
  // All items share one bracket, and Count is set only after it has closed. For the empty list of
  // Second the bracket still opens and closes, but without a Clear between.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"create owned", "BeginUpdate", "Clear", "Add inside",
                                               "Add inside", "EndUpdate", "First.Count loading",
                                               "create owned", "BeginUpdate", "EndUpdate",
                                               "Loaded root", "Loaded First", "Loaded Second"}));
}

TEST_F(StreamingTest, AFailingItemStillClosesTheBracket) {
  Object form{"TTestRoot",
              "Root",
              {},
              {{"TTestPart",
                "First",
                {{"Items", Items{{Item{{{"Title", "a"}}}, Item{{{"Colour", "red"}}}}}}}}}};
  // Items are counted from 0, so "item 1" is the second one, whose property Colour is not
  // registered.
  EXPECT_EQ(ReadFailure(form), "Error reading First.Items: item 1: Property Colour does not exist");
  // The failing item had already been added when its property was refused. EndUpdate still
  // follows, and it comes before the part that holds the collection is freed.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"create owned", "BeginUpdate", "Clear", "Add inside",
                                               "Add inside", "EndUpdate", "free First"}));
}

TEST_F(StreamingTest, WiresEventsToTheRootsMethodsByName) {
  Object form{
      "TTestRoot",
      "Root",
      {},
      {{"TTestPart", "First", {{"OnPing", Handler{"Ping"}}, {"OnValue", Handler{"Value"}}}}}};
  ReadStoredForm(root_, form, Registry());
  // Ends the test here if the event was not wired, so that the call below never runs on an empty
  // one.
  ASSERT_TRUE(root_.First->OnPing);
  // Calling the event must reach the method of this very root, with the sender passed on
  // unchanged.
  root_.First->OnPing(root_.First);
  root_.First->OnValue(42);
  EXPECT_EQ(root_.pings, (std::vector<TObject*>{root_.First}));
  EXPECT_EQ(root_.values, (std::vector<int>{42}));
}

// The failure of SetCount arrives with its own type and text, without the "Error reading" prefix
// that the reader puts before its own failures.
TEST_F(StreamingTest, ASetterThatRaisesEndsTheReadingWithItsOwnFailure) {
  Object form{"TTestRoot",
              "Root",
              {},
              {{"TTestPart", "First", {{"Count", 1}}},
               {"TTestPart", "Second", {{"Caption", "x"}, {"Count", -1}, {"Flag", true}}}}};
  try {
    ReadStoredForm(root_, form, Registry());
    FAIL();
  } catch (const ETestSetting& failure) {
    EXPECT_EQ(failure.Message(), "The count must not be negative");
  }
  // What was made is freed again, the last first, and the fields no longer point at it.
  EXPECT_EQ(root_.ComponentCount(), 0);
  // First had been read completely when Second failed, yet it is undone too: a form is read as a
  // whole or not at all.
  EXPECT_EQ(root_.First, nullptr);
  EXPECT_EQ(root_.Second, nullptr);
  EXPECT_FALSE(root_.IsLoading());
  // No Loaded appears, not even for First, since the failure comes before the step that gives it.
  EXPECT_EQ(Trace(), (std::vector<std::string>{
                         "create owned", "First.Count loading", "create owned", "Second.Caption",
                         "Second.Count loading", "free Second", "free First"}));
}

TEST_F(StreamingTest, WhatCannotBeReadIsAReadErrorAndLeavesNothingBehind) {
  struct Case {
    Object form;
    const char* message;
  };
  // Each form holds one fault, and its text must match exactly. For example 1 << 40 is
  // 1099511627776, too large for a 32-bit Count; "First" and "FIRST" clash because names ignore
  // the letter case; the plain text "Ping" is no Handler, although a method of that name exists.
  const Case cases[] = {
      {{"TTestRoot", "Root", {}, {{"TNoSuchClass", "First", {}}}}, "Class TNoSuchClass not found"},
      {{"TTestPart", "Root", {}, {}}, "The stored form Root is not of the class of its root"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Colour", 1}}}}},
       "Error reading First.Colour: Property Colour does not exist"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Count", "three"}}}}},
       "Error reading First.Count: Invalid property value"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Count", std::int64_t{1} << 40}}}}},
       "Error reading First.Count: Invalid property value"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Mode", Ident{"mdMedium"}}}}}},
       "Error reading First.Mode: Invalid property value"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Options", Set{{"opA", "xB"}}}}}}},
       "Error reading First.Options: Invalid property value"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Font.Size", 8}}}}},
       "Error reading First.Font.Size: Property Size does not exist"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"Caption.Name", "x"}}}}},
       "Error reading First.Caption.Name: Property Caption.Name does not exist"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"OnPing", Handler{"Pong"}}}}}},
       "Error reading First.OnPing: Method Pong not found"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"OnPing", Handler{"Value"}}}}}},
       "Error reading First.OnPing: Method Value does not fit the event"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {{"OnPing", "Ping"}}}}},
       "Error reading First.OnPing: Invalid property value"},
      {{"TTestRoot", "Root", {}, {{"TTestPart", "First", {}}, {"TTestPart", "FIRST", {}}}},
       "A component named FIRST already exists"},
      {{"TTestRoot", "Root", {}, {{"TTestItem", "First", {}}}},
       "Error reading First: the class TTestItem cannot be created"},
      {{"TTestRoot", "Root", {}, {{"TComponent", "First", {}}}},
       "Error reading First: the field First is of another class"},
      {{"TTestRoot", "Root", {}, {{"TComponent", "Box", {}, {{"TTestPart", "Second", {}}}}}},
       "Error reading Second: Box cannot hold components"},
  };
  for (const Case& c : cases) {
    Trace().clear();
    EXPECT_EQ(ReadFailure(c.form), c.message);
    // The cases share one root, so anything left behind by a failed reading would also disturb the
    // next case. The message tells which case it was.
    EXPECT_EQ(root_.ComponentCount(), 0) << c.message;
    EXPECT_EQ(root_.First, nullptr) << c.message;
    EXPECT_FALSE(root_.IsLoading()) << c.message;
  }
}

// A value keeps the kind it was made with, and each reader accepts only its own: a Boolean is not
// read as an integer, nor an ident as text.
TEST(StoredValue, KindsAndTheirReaders) {
  EXPECT_EQ(TStoredValue(5).ValueKind(), TStoredValue::Kind::Integer);
  // A literal is a pointer, which C++ would rather convert to bool than to a string class, so this
  // guards against it becoming a Boolean.
  EXPECT_EQ(TStoredValue("x").ValueKind(), TStoredValue::Kind::Text);
  EXPECT_EQ(TStoredValue(false).ValueKind(), TStoredValue::Kind::Boolean);
  EXPECT_EQ(TStoredValue(Ident{"clWhite"}).AsIdent(), "clWhite");
  EXPECT_EQ(TStoredValue(Set{{"a"}}).AsSet().size(), 1u);
  EXPECT_EQ(TStoredValue(Items{{Item{}, Item{}}}).AsCollection().Items.size(), 2u);
  EXPECT_EQ(TStoredValue(Handler{"FormShow"}).AsHandler(), "FormShow");
  // Written as a subtraction because 2147483648 does not fit an int, and -2147483648 would
  // therefore have a wider type.
  EXPECT_EQ(TStoredValue(-2147483647 - 1).AsInteger(), INT32_MIN);
  EXPECT_THROW(TStoredValue(true).AsInteger(), EReadError);
  EXPECT_THROW(TStoredValue(1).AsBoolean(), EReadError);
  EXPECT_THROW(TStoredValue(Ident{"x"}).AsText(), EReadError);
}
