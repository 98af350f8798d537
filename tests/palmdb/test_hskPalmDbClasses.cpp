// The table classes as stored forms name them: every stored value reaches its setter, and a value
// outside the range of the setter's type, or an identifier that names nothing, is refused before
// the setter sees it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "palmdb/hskPalmDb.h"
#include "rtl/Streaming.h"

namespace {

// Stands in as the root form that owns a stored table. Reading a form fills Tabela with the table
// it created; until then, and after a failed read, it is null.
class TTableHolder : public TComponent {
 public:
  using TComponent::TComponent;
  ThskPalmRemoteTable* Tabela = nullptr;
};

const TClassRegistry& Registry() {
  // Built on the first call and shared by the tests. It is chained to PalmDbClasses(), where the
  // table class is found, and adds just the holder, tying the stored name "Tabela" to the member.
  static const TClassRegistry registry = [] {
    TClassRegistry r(&PalmDbClasses());
    r.Add<TTableHolder>("TTableHolder", "TComponent").Field("Tabela", &TTableHolder::Tabela);
    return r;
  }();
  return registry;
}

// The holder has no stored properties of its own, only one child. The child's name must be the one
// registered as a field, or the tests would have no pointer to the table.
stored::Object Form(std::vector<TStoredProperty> properties) {
  return stored::Object{
      "TTableHolder", "Holder", {}, {{"ThskPalmRemoteTable", "Tabela", std::move(properties)}}};
}

TEST(PalmDbClasses, EveryStoredPropertyReachesTheTable) {
  stored::Items definitions{{
      stored::Item{{{"FieldName", "Num"}, {"DataType", stored::Ident{"ptLong"}}, {"Size", 0}}},
      stored::Item{{{"FieldName", "Nome"}, {"DataType", stored::Ident{"ptString"}}, {"Size", 12}}},
  }};
  TTableHolder holder(nullptr);
  // The dotted names reach into the field definitions, a part of the table. The numbers sit at the
  // ends of their ranges: 65535 is the largest that 16 bits hold.
  ReadStoredForm(holder,
                 Form({{"FieldDefs.Alignment", 4},
                       {"FieldDefs.StrictFields", false},
                       {"FieldDefs", definitions},
                       {"ReadOnly", true},
                       {"TableName", "DBTeste"},
                       {"CreatorID", "KVRA"},
                       {"TableType", "DATA"},
                       {"Version", 65535},
                       {"Options", stored::Set{{"opNumAlign", "opShowSecret"}}},
                       {"CategoryFilter", -1},
                       {"CardNum", 65535},
                       {"DbSaving", true}}),
                 Registry());

  // ASSERT leaves the test here, because the next line dereferences the pointer.
  ASSERT_NE(holder.Tabela, nullptr);
  const ThskPalmRemoteTable& table = *holder.Tabela;
  const ThskPalmFieldDefs& defs = *table.FieldDefs();
  // Alignment and StrictFields were stored ahead of the items, so this also shows that loading the
  // items does not reset them.
  EXPECT_EQ(defs.Alignment(), 4u);
  EXPECT_FALSE(defs.StrictFields());
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs.Items(0)->FieldName(), "Num");
  EXPECT_EQ(defs.Items(0)->DataType(), ptLong);
  EXPECT_EQ(defs.Items(1)->DataType(), ptString);
  EXPECT_EQ(defs.Items(1)->Size(), 12);
  EXPECT_TRUE(table.ReadOnly());
  EXPECT_EQ(table.TableName(), "DBTeste");
  EXPECT_EQ(table.CreatorID(), "KVRA");
  EXPECT_EQ(table.TableType(), "DATA");
  EXPECT_EQ(table.Version(), 65535);
  EXPECT_EQ(table.Options(), (ThskPalmRemoteTableOptions{opNumAlign, opShowSecret}));
  EXPECT_EQ(table.CategoryFilter(), -1);
  EXPECT_EQ(table.CardNum(), 65535);
  EXPECT_TRUE(table.DbSaving());
}

TEST(PalmDbClasses, ValuesTheSettersCannotTakeAreRefused) {
  // 65536 is one past 16 bits and would wrap to 0, and -1 would wrap to 65535. One unknown name
  // spoils a whole set, a single identifier is not taken as a set, and neither is 1 as a Boolean
  // or 5 as a text.
  const TStoredProperty refused[] = {
      {"Version", 65536},
      {"Version", -1},
      {"CardNum", 65536},
      {"CardNum", -1},
      // Outside the signed byte; inside it the setter refuses anything but -1 on a closed table.
      {"CategoryFilter", 128},
      {"CategoryFilter", -129},
      {"FieldDefs.Alignment", -1},
      {"Options", stored::Set{{"opNumAlign", "opFast"}}},
      {"Options", stored::Ident{"opNumAlign"}},
      {"ReadOnly", 1},
      {"TableName", 5},
  };
  for (const TStoredProperty& property : refused) {
    SCOPED_TRACE(property.Name);
    // A new holder for each value, so that the null check below cannot be affected by an earlier
    // round.
    TTableHolder holder(nullptr);
    try {
      ReadStoredForm(holder, Form({property}), Registry());
      ADD_FAILURE() << "the value was taken";
    } catch (const EReadError& e) {
      // The message gives the path from the form down to the property, for example
      // "Tabela.Version".
      EXPECT_EQ(e.Message(), "Error reading Tabela." + property.Name + ": Invalid property value");
    }
    EXPECT_EQ(holder.Tabela, nullptr);
  }

  TTableHolder holder(nullptr);
  // For a bad value inside an item the message names the collection and the item's index, counted
  // from 0, but not the item's property.
  stored::Items unknownType{{stored::Item{{{"DataType", stored::Ident{"ptText"}}}}}};
  try {
    ReadStoredForm(holder, Form({{"FieldDefs", unknownType}}), Registry());
    ADD_FAILURE() << "the type was taken";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Error reading Tabela.FieldDefs: item 0: Invalid property value");
  }
}

}  // namespace
