/*
 * Tests how a table hears of changes to its field definitions, how the field objects follow those
 * definitions, how fields are found by name, and what the event dispatchers do with and without
 * handlers. Changes run from a definition to its collection and on to the table's
 * FieldDefsChanged, which a counting subclass turns into a number. The tests compare that number
 * after single steps, so the order of setter calls and update brackets is part of what they check.
 * No table is opened here; the stored form in one test is built in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palmdb/hskPalmDb.h"
#include "rtl/Streaming.h"

namespace {

// A remote table that counts how often its definitions report a change, and lets the tests
// reach the dispatchers.
class TCountingTable : public ThskPalmRemoteTable {
 public:
  using ThskPalmRemoteTable::ThskPalmRemoteTable;
  int changes = 0;
  // The type of the last definition at the last notification.
  ThskPalmFieldType lastTypeHeard = ptDouble;
  // Reads the type of the last definition before the base version runs, so it records the state at
  // the moment the news arrives. The list is taken as a plain TCollection because the typed Items
  // throws EInvalidCast for an item that is no definition; here the dynamic_cast skips such an
  // item.
  void FieldDefsChanged() override {
    ++changes;
    const TCollection& defs = *FieldDefs();
    if (defs.Count() > 0) {
      if (auto* def = dynamic_cast<ThskPalmFieldDef*>(defs.Items(defs.Count() - 1))) {
        lastTypeHeard = def->DataType();
      }
    }
    ThskPalmRemoteTable::FieldDefsChanged();
  }
  using ThskPalmRemoteTable::DoAfterPost;
  using ThskPalmRemoteTable::DoBeforeOpen;
  using ThskPalmRemoteTable::DoReadField;
  using ThskPalmRemoteTable::DoWriteField;
};

// Outside an update bracket a call with a name and the default type and size notifies three times:
// for joining, for the name, and for the type going from ptWord to ptString. The size is 0 already
// and stays silent.
void AddDefinition(ThskPalmFieldDefs& defs, const std::string& name,
                   ThskPalmFieldType type = ptString, std::int32_t size = 0) {
  ThskPalmFieldDef* def = defs.Add();
  def->SetFieldName(name);
  def->SetDataType(type);
  def->SetSize(size);
}

// Sets the definitions the way a stored form does: its two settings, then the list inside one
// bracket, cleared first.
void LoadDefinitions(ThskPalmTable& table, std::uint32_t alignment,
                     const std::vector<std::string>& names) {
  ThskPalmFieldDefs& defs = *table.FieldDefs();
  // A change of alignment notifies at once, even inside a bracket. Loading alignment 0 into a
  // fresh table therefore costs no notification, while 4 costs one on top of the bracket's.
  defs.SetAlignment(alignment);
  defs.SetStrictFields(true);
  // The bracket folds the clearing and the additions into the single notification that EndUpdate
  // sends.
  defs.BeginUpdate();
  defs.Clear();
  for (const std::string& name : names) AddDefinition(defs, name);
  defs.EndUpdate();
}

// A table whose construction gives it definitions of its own, and a root that holds one.
class TPresetTable : public TCountingTable {
 public:
  explicit TPresetTable(TComponent* owner) : TCountingTable(owner) {
    AddDefinition(*FieldDefs(), "Preset1");
    AddDefinition(*FieldDefs(), "Preset2");
    // The two definitions above were added without a bracket and raised the count to 6. Zeroing it
    // leaves a later test with just the notifications of the load.
    changes = 0;
  }
};
class TTableHolder : public TComponent {
 public:
  using TComponent::TComponent;
  // Filled by the form reader through the field registered under this name, and null until then.
  TPresetTable* Tabela = nullptr;
};

}  // namespace

TEST(FieldDefs, ANewDefinitionHasItsDefaultsAndNotifiesOnce) {
  TCountingTable table(nullptr);
  EXPECT_EQ(table.changes, 0);  // construction tells nobody
  EXPECT_EQ(table.FieldDefs()->Alignment(), 0u);
  EXPECT_TRUE(table.FieldDefs()->StrictFields());
  ThskPalmFieldDef* def = table.FieldDefs()->Add();
  EXPECT_EQ(table.changes, 1);
  // The table hears of the joining before the definition takes its initial values.
  EXPECT_EQ(table.lastTypeHeard, ptByte);
  EXPECT_EQ(def->FieldName(), "");
  EXPECT_EQ(def->DataType(), ptWord);
  EXPECT_EQ(def->Size(), 0);
  // With an empty name the display name falls back to the class name.
  EXPECT_EQ(def->DisplayName(), "ThskPalmFieldDef");
  EXPECT_EQ(table.FieldDefs()->GetOwner(), &table);
  EXPECT_EQ(table.Fields()->Count(), 1);
}

TEST(FieldDefs, OnlyRealChangesNotify) {
  TCountingTable table(nullptr);
  ThskPalmFieldDef* def = table.FieldDefs()->Add();
  def->SetFieldName("Dado");
  def->SetDataType(ptLong);
  def->SetSize(4);
  // One for Add and one for each setter, as the three values differ from the defaults: an empty
  // name, ptWord and size 0.
  EXPECT_EQ(table.changes, 4);
  def->SetFieldName("Dado");
  def->SetDataType(ptLong);
  def->SetSize(4);
  EXPECT_EQ(table.changes, 4);
  def->SetFieldName("DADO");  // letter case alone is a change
  EXPECT_EQ(table.changes, 5);
  EXPECT_EQ(def->DisplayName(), "DADO");

  // Strictness is a setting of the collection, and changing it tells the table nothing.
  table.FieldDefs()->SetStrictFields(false);
  EXPECT_EQ(table.changes, 5);
  table.FieldDefs()->SetAlignment(0);
  EXPECT_EQ(table.changes, 5);

  table.FieldDefs()->Add();
  // Moving a definition counts like adding one: Add makes 6 and the move makes 7.
  table.FieldDefs()->Items(1)->SetIndex(0);
  EXPECT_EQ(table.changes, 7);
  table.FieldDefs()->Delete(0);
  EXPECT_EQ(table.changes, 8);
  // Deleting the object itself takes it out of the collection and notifies just as Delete does.
  delete table.FieldDefs()->Items(0);
  EXPECT_EQ(table.changes, 9);
  EXPECT_EQ(table.FieldDefs()->Count(), 0);
  EXPECT_EQ(table.Fields()->Count(), 0);
}

TEST(FieldDefs, BracketsNotifyOnceAndAlignmentAtOnce) {
  TCountingTable table(nullptr);
  ThskPalmFieldDefs& defs = *table.FieldDefs();
  defs.BeginUpdate();
  AddDefinition(defs, "a");
  defs.SetAlignment(4);
  EXPECT_EQ(table.changes, 1);  // the alignment, at once
  // The addition made inside the bracket is reported now, so the count goes from 1 to 2.
  defs.EndUpdate();
  EXPECT_EQ(table.changes, 2);
  defs.BeginUpdate();
  defs.EndUpdate();  // even when nothing changed
  EXPECT_EQ(table.changes, 3);
  defs.Clear();
  EXPECT_EQ(table.changes, 4);
  defs.Clear();  // an empty collection too: the bracket of its own ends
  EXPECT_EQ(table.changes, 5);
}

TEST(FieldDefs, LoadingSixDefinitionsNotifiesOnceAfterTheLast) {
  TCountingTable table(nullptr);
  LoadDefinitions(table, 0, {"Data", "Topico", "Titulo", "Texto", "Bibliog", "Extra"});
  EXPECT_EQ(table.changes, 1);
  ASSERT_EQ(table.Fields()->Count(), 6);
  // The field objects carry the positions of the definitions and point back to their table.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table.Fields()->Items(i)->Index(), i);
    EXPECT_EQ(table.Fields()->Items(i)->Table(), &table);
  }
  EXPECT_EQ(table.Fields()->Items(3)->FieldName(), "Texto");
  EXPECT_EQ(table.FieldCount(), 6);
}

TEST(FieldDefs, AStoredListReplacesTheDefinitionsATableHolds) {
  TClassRegistry registry;
  registry.Add<TComponent>("TComponent", "");
  registry.Add<TTableHolder>("TTableHolder", "TComponent").Field("Tabela", &TTableHolder::Tabela);
  registry.Add<ThskPalmFieldDef>("ThskPalmFieldDef", "")
      .Property("FieldName",
                [](ThskPalmFieldDef& d, const TStoredValue& v) { d.SetFieldName(v.AsText()); });
  registry.Add<TPresetTable>("TPresetTable", "TComponent")
      .Collection("FieldDefs", [](TPresetTable& t) {
        return StoredCollection(*t.FieldDefs(), "ThskPalmFieldDef");
      });
  const std::vector<std::string> names = {"Num", "Dado", "Versao", "Site", "Usuario", "Senha"};
  stored::Items items;
  // Each stored item carries a name and nothing else, so no other property needs registering.
  for (const std::string& name : names) items.Items.push_back(stored::Item{{{"FieldName", name}}});
  TTableHolder holder(nullptr);
  ReadStoredForm(
      holder,
      stored::Object{
          "TTableHolder", "Holder", {}, {{"TPresetTable", "Tabela", {{"FieldDefs", items}}}}},
      registry);
  ASSERT_NE(holder.Tabela, nullptr);
  std::vector<std::string> loaded;
  for (int i = 0; i < holder.Tabela->FieldCount(); ++i) {
    loaded.push_back(holder.Tabela->FieldDefs()->Items(i)->FieldName());
  }
  EXPECT_EQ(loaded, names);
  // The two preset definitions are cleared and six are added under one notification. Without the
  // clearing the table would hold eight.
  EXPECT_EQ(holder.Tabela->changes, 1);
  EXPECT_EQ(holder.Tabela->Fields()->Count(), 6);
}

TEST(FieldDefs, AssigningCopiesTheDefinitionsButNotTheSettings) {
  TCountingTable source(nullptr);
  // Alignment 4 and non-strict differ from the target's 0 and strict, so a copied setting would
  // show below.
  LoadDefinitions(source, 4, {"a", "b"});
  source.FieldDefs()->Items(1)->SetDataType(ptDouble);
  source.FieldDefs()->SetStrictFields(false);
  TCountingTable target(nullptr);
  LoadDefinitions(target, 0, {"x"});
  target.changes = 0;
  target.SetFieldDefs(*source.FieldDefs());
  EXPECT_EQ(target.changes, 1);
  ASSERT_EQ(target.FieldDefs()->Count(), 2);
  EXPECT_EQ(target.FieldDefs()->Items(1)->FieldName(), "b");
  EXPECT_EQ(target.FieldDefs()->Items(1)->DataType(), ptDouble);
  // The target gets definitions of its own, not pointers to those of the source.
  EXPECT_NE(target.FieldDefs()->Items(1), source.FieldDefs()->Items(1));
  EXPECT_EQ(target.FieldDefs()->Alignment(), 0u);
  EXPECT_TRUE(target.FieldDefs()->StrictFields());
  EXPECT_EQ(target.Fields()->Count(), 2);

  // One definition into another copies without notifying.
  target.changes = 0;
  // Unlike the setters, this copy is silent although name and type go from "a" and ptString to "b"
  // and ptDouble.
  target.FieldDefs()->SetItems(0, *source.FieldDefs()->Items(1));
  EXPECT_EQ(target.FieldDefs()->Items(0)->FieldName(), "b");
  EXPECT_EQ(target.changes, 0);
  EXPECT_THROW(target.FieldDefs()->Items(0)->Assign(TPersistent()), EConvertError);
}

TEST(FieldDefs, RefusesWhatIsNoTableOrNoDefinition) {
  try {
    ThskPalmFieldDefs orphan(nullptr);
    FAIL();
  } catch (const EPalmDBError& e) {
    EXPECT_EQ(e.Message(), "Created FieldDefs did not have a table owner");
  }
  TCountingTable table(nullptr);
  new TCollectionItem(table.FieldDefs());  // owned by the collection
  // Index 0 exists but holds a plain item, so the cast fails. Index 1 is past the end and fails as
  // a list error instead.
  EXPECT_THROW(table.FieldDefs()->Items(0), EInvalidCast);
  EXPECT_THROW(table.FieldDefs()->Items(1), EListError);
}

TEST(FindField, IgnoresLetterCaseAndTakesTheFirstMatch) {
  TCountingTable table(nullptr);
  // The two lookups differ in how they miss: FindField returns null, FieldByName throws with the
  // name in its message.
  EXPECT_EQ(table.FindField("Dado"), nullptr);
  try {
    table.FieldByName("Dado");
    FAIL();
  } catch (const EPalmDBError& e) {
    EXPECT_EQ(e.Message(), "The specified field \"Dado\" was not found");
  }
  // The list holds an empty name, two names that differ in letter case alone, and one with an
  // accented letter.
  LoadDefinitions(table, 0, {"", "Dado", "DADO", "Notícia"});
  EXPECT_EQ(table.FindField("dado"), table.Fields()->Items(1));
  // Even the exact spelling of the third name finds the second field, since case is ignored and
  // the lower index wins.
  EXPECT_EQ(table.FieldByName("DADO"), table.Fields()->Items(1));
  // Case folding reaches beyond ASCII: the accented capital matches its small letter.
  EXPECT_EQ(table.FindField("NOTÍCIA"), table.Fields()->Items(3));
  EXPECT_EQ(table.FindField(""), table.Fields()->Items(0));
  try {
    table.FieldByName("NoSuchField");
    FAIL();
  } catch (const EPalmDBError& e) {
    EXPECT_EQ(e.Message(), "The specified field \"NoSuchField\" was not found");
  }
}

TEST(FindField, FindsADefinitionAddedInsideAnOpenBracket) {
  TCountingTable table(nullptr);
  LoadDefinitions(table, 0, {"Data", "Dado"});
  ThskPalmField* dado = table.FindField("Dado");
  ThskPalmFieldDefs& defs = *table.FieldDefs();
  defs.BeginUpdate();
  // The table has not been notified yet, as the bracket is still open, but the lookup must find
  // the new field all the same.
  AddDefinition(defs, "Novo");
  ThskPalmField* novo = table.FindField("NOVO");
  ASSERT_NE(novo, nullptr);
  EXPECT_EQ(novo->Index(), 2);
  EXPECT_EQ(novo->FieldName(), "Novo");
  EXPECT_EQ(table.FieldByName("novo"), novo);
  EXPECT_EQ(table.FindField("Dado"), dado);  // the field objects before it stay
  defs.EndUpdate();
  // Closing the bracket does not add the field a second time: two loaded plus one new make three.
  ASSERT_EQ(table.Fields()->Count(), 3);
  EXPECT_EQ(table.FindField("Novo"), table.Fields()->Items(2));
}

TEST(TableBase, DispatchersWithoutHandlersDoNothing) {
  TCountingTable table(nullptr);
  table.DoBeforeOpen();
  table.DoAfterPost();
  std::uint32_t pos = 5;
  std::string text = "old";
  // Without a handler the read clears the old text and leaves the position alone.
  table.DoReadField(nullptr, 0, 0, pos, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(pos, 5u);
  Variant data = 7;
  // Without a handler the write empties the value handed in, so the 7 does not survive.
  table.DoWriteField(0, data);
  EXPECT_TRUE(data.IsEmpty());

  std::vector<std::string> fired;
  table.OnBeforeOpen = [&](TObject* sender) {
    EXPECT_EQ(sender, &table);
    fired.push_back("BeforeOpen");
  };
  table.OnReadField = [&](TObject*, const void*, std::int32_t size, std::int32_t index,
                          std::uint32_t& dataPos, std::string& value) {
    // The text is cleared before the handler runs as well, so "old" never reaches it.
    EXPECT_TRUE(value.empty());
    // Size 9 and index 3 give "9/3", and the position passed by reference goes from 5 to 7.
    value = Format("%d/%d", {size, index});
    dataPos += 2;
  };
  table.DoBeforeOpen();
  text = "old";
  table.DoReadField(nullptr, 9, 3, pos, text);
  EXPECT_EQ(fired, std::vector<std::string>{"BeforeOpen"});
  EXPECT_EQ(text, "9/3");
  EXPECT_EQ(pos, 7u);
}

TEST(TableBase, ReadOnlyIsStoredAtAnyTime) {
  TCountingTable table(nullptr);
  EXPECT_FALSE(table.ReadOnly());
  table.SetReadOnly(true);
  EXPECT_TRUE(table.ReadOnly());
}
