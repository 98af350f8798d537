/*
 * Tests the remote table against a simulated handheld that keeps its databases as files in a
 * temporary folder. Calls of the table run through the Sync Manager's procedure variables into the
 * simulator, which logs them and can be told to fail one operation. The tests look at four things:
 * the table's state and values, the order of its events, the call log, and the bytes in the file
 * once the table is closed. Databases are usually prepared through a separate table, so the table
 * under test starts without events or position of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "palmdb/hskPalmDb.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskSyncMgr.h"
#include "tests/support/FormatSettingsScope.h"
#include "tests/support/MessageOf.h"
#include "tests/support/TempFolder.h"

namespace {

// The code for a database or record that is not there, 0x4003 in hex.
constexpr std::int32_t kNotFound = 16387;
// The code injected where a test needs some failure and does not care which.
constexpr std::int32_t kSystemError = 0x4015;

// Points one procedure variable of the Sync Manager elsewhere for as long as it lives.
template <typename Fn>
class TProcSwap {
 public:
  // Takes the old procedure before the body overwrites the variable, so that the destructor can
  // put it back.
  TProcSwap(TProcVar<Fn>& variable, Fn fn) : variable_(variable), previous_(variable.Get()) {
    variable_ = fn;
  }
  // Runs also when a fatal assertion leaves the test early, so the replacement cannot leak into
  // the next test.
  ~TProcSwap() { variable_ = previous_; }
  // A copy would put the old procedure back when it dies, perhaps while the first object should
  // still hold its replacement.
  TProcSwap(const TProcSwap&) = delete;
  TProcSwap& operator=(const TProcSwap&) = delete;

 private:
  TProcVar<Fn>& variable_;
  Fn previous_;
};

// What the table handed to SyncCreateDB and SyncOpenDB, for the tests that look at the blocks.
TDbCreateInfo gCreateInfo;
// Global, like the other records here, because a plain function pointer can carry no state. It
// outlives a test, so a test clears it before counting.
std::vector<std::uint8_t> gOpenModes;

// Copies the block during the call and then passes it on, so the database is really created and
// the test can go on using the table.
std::int32_t KVR_CDECL RecordingCreateDB(TDbCreateInfo* info) {
  gCreateInfo = *info;
  return SimulatedSyncMgr::SyncCreateDB(info);
}

// Notes the mode before passing the call on, so an open that fails is recorded as well.
std::int32_t KVR_CDECL RecordingOpenDB(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                       std::uint8_t mode) {
  gOpenModes.push_back(mode);
  return SimulatedSyncMgr::SyncOpenDB(name, cardNum, handle, mode);
}

// The card numbers that SyncOpenDB and SyncDeleteDB were given and the creation blocks held.
std::vector<std::int32_t> gCards;

std::int32_t KVR_CDECL CardOfOpen(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                  std::uint8_t mode) {
  gCards.push_back(cardNum);
  return SimulatedSyncMgr::SyncOpenDB(name, cardNum, handle, mode);
}
std::int32_t KVR_CDECL CardOfDelete(const char* name, std::int32_t cardNum) {
  gCards.push_back(cardNum);
  return SimulatedSyncMgr::SyncDeleteDB(name, cardNum);
}
// Creation takes its card number from the block, not from an argument as the other two do.
std::int32_t KVR_CDECL CardOfCreate(TDbCreateInfo* info) {
  gCards.push_back(info->CardNumber);
  return SimulatedSyncMgr::SyncCreateDB(info);
}

using Texts = std::vector<std::string>;

// A field of a packed block as a value: comparisons bind references, which a packed field
// cannot take.
template <typename T>
T Copy(T value) {
  return value;
}

// A remote table whose value list the tests can look at while it is closed.
class TInspectableTable : public ThskPalmRemoteTable {
 public:
  using ThskPalmRemoteTable::ThskPalmRemoteTable;
  using ThskPalmRemoteTable::Values;
};

class RemoteTableTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  // Built from the folder's path, so it must be declared after the folder. Destruction runs the
  // other way and ends the simulator before its folder goes.
  TSimulatedSyncManager sync_{folder_.Path()};
  // The handlers set by Watch write here through the fixture, which outlives the tables that are
  // local to a test.
  std::vector<std::string> events_;

  THandheldSimulator& Handheld() { return sync_.Handheld(); }

  // A table like the news module's: six texts of variable length.
  std::unique_ptr<TInspectableTable> NewsTable(const std::string& name = "DBNotKvrnd") {
    // The table has no owning component, so the returned pointer is its one owner. It comes back
    // closed, without a call to the handheld.
    auto table = std::make_unique<TInspectableTable>(nullptr);
    table->SetTableName(name);
    table->SetCreatorID("KVRA");
    table->SetTableType("DATA");
    ThskPalmFieldDefs& defs = *table->FieldDefs();
    defs.BeginUpdate();
    for (const char* field : {"Data", "Topico", "Titulo", "Texto", "Bibliog", "Extra"}) {
      ThskPalmFieldDef* def = defs.Add();
      def->SetFieldName(field);
      def->SetDataType(ptString);
      def->SetSize(0);
    }
    defs.EndUpdate();
    return table;
  }

  // A database of that name holding one record per row, written through a table of its own.
  void MakeDatabase(const std::string& name, const std::vector<Texts>& rows,
                    std::int8_t category = 0) {
    // The helper table is closed at the end, so the test opens a finished database. Its calls do
    // stay in the handheld's log, which tests clear before they compare it.
    auto table = NewsTable(name);
    table->CreateTable();
    for (const Texts& row : rows) AppendRow(*table, row, category);
    table->Close();
  }

  // A row may be shorter than the field list: the remaining fields keep the empty values Append
  // gave them. The category is set before Post, as Post is what writes the record.
  static void AppendRow(ThskPalmRemoteTable& table, const Texts& row, std::int8_t category = 0) {
    table.Append();
    for (std::size_t i = 0; i < row.size(); ++i) {
      table.Fields()->Items(static_cast<int>(i))->SetAsString(row[i]);
    }
    table.SetRecordCategory(category);
    table.Post();
  }

  // Reads the values the table holds now, which after a failure or at the end may not belong to
  // any current record.
  static Texts Row(ThskPalmTable& table) {
    Texts row;
    for (int i = 0; i < table.Fields()->Count(); ++i) {
      row.push_back(table.Fields()->Items(i)->AsString());
    }
    return row;
  }

  // A full row with a text in the first field and five empty ones.
  static Texts Row(const std::string& first) { return {first, "", "", "", "", ""}; }

  // Records every notification event of the table, by name, in `events_`.
  void Watch(ThskPalmTable& table) {
    // The name is kept as a pointer, which is fine for the string literals passed below. Watch
    // replaces handlers set earlier, so a test with a handler of its own sets it afterwards.
    auto record = [this](const char* name) {
      return [this, name](TObject*) { events_.emplace_back(name); };
    };
    table.OnBeforeClose = record("BeforeClose");
    table.OnAfterClose = record("AfterClose");
    table.OnBeforeOpen = record("BeforeOpen");
    table.OnAfterOpen = record("AfterOpen");
    table.OnBeforeRecChange = record("BeforeRecChange");
    table.OnAfterRecChange = record("AfterRecChange");
    table.OnBeforeEdit = record("BeforeEdit");
    table.OnAfterEdit = record("AfterEdit");
    table.OnBeforeInsert = record("BeforeInsert");
    table.OnAfterInsert = record("AfterInsert");
    table.OnBeforePost = record("BeforePost");
    table.OnAfterPost = record("AfterPost");
    table.OnBeforeCancel = record("BeforeCancel");
    table.OnAfterCancel = record("AfterCancel");
    table.OnBeforeDelete = record("BeforeDelete");
    table.OnAfterDelete = record("AfterDelete");
    table.OnBeforeTableCreate = record("BeforeTableCreate");
    table.OnAfterTableCreate = record("AfterTableCreate");
  }

  // Every call of that Sync Manager operation fails with the code.
  void Fail(const std::string& operation, std::int32_t code = kSystemError) {
    // Stays in force until the next Fail or FailNothing, across tables. Returning 0 lets the other
    // operations run as usual.
    Handheld().SetFailure([operation, code](const char* called, std::size_t) {
      return operation == called ? code : 0;
    });
  }
  void FailNothing() { Handheld().SetFailure({}); }

  // The database as its file holds it.
  TPdbDatabase File(const std::string& name) {
    std::ifstream in(Handheld().DatabasePath(name), std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. The stream is
    // binary so that no byte is translated.
    TPdbBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadPdb(bytes);
  }

  // Hands out a reference to the log, so begin and end taken from two calls belong to the same
  // list.
  const std::vector<std::string>& Calls() { return Handheld().CallLog(); }
};

template <typename Fn>
std::int32_t SyncErrorOf(Fn&& fn) {
  // Returns 0 when nothing was thrown. Exceptions of other types pass through and fail the test.
  try {
    fn();
  } catch (const EPalmSyncError& e) {
    return e.ErrorCode();
  }
  return 0;
}

const std::string kOpenRequired = "The operation requires the table to be open";
const std::string kClosedRequired = "The operation requires the table to be closed";
const std::string kInEditMode = "Cannot perform this operation whilst in edit mode";

}  // namespace

TEST_F(RemoteTableTest, ConstructionLeavesTheTableClosed) {
  auto table = NewsTable();
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->State(), tsClosed);
  // The ID is -1 on a table that was never opened, and 0 on an open table without a current
  // record.
  EXPECT_EQ(table->RecordID(), -1);
  EXPECT_EQ(table->TableType(), "DATA");
  EXPECT_EQ(table->Version(), 256);
  EXPECT_EQ(table->CategoryFilter(), -1);
  EXPECT_FALSE(table->AppInfo().Modified());
  // These getters throw on a closed table, while the ones above may be read at any time.
  EXPECT_EQ(MessageOf([&] { table->RecNo(); }), kOpenRequired);
  EXPECT_EQ(MessageOf([&] { table->Eof(); }), kOpenRequired);
  EXPECT_EQ(MessageOf([&] { table->RecordCount(); }), kOpenRequired);
  EXPECT_TRUE(Calls().empty());  // nothing reached the handheld
}

TEST_F(RemoteTableTest, OpeningAMissingDatabaseFailsAfterBeforeOpen) {
  auto table = NewsTable();
  Watch(*table);
  EXPECT_EQ(SyncErrorOf([&] { table->Open(); }), kNotFound);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeOpen"}));
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->State(), tsClosed);
  // A missing database is an answer for TableExists, not an error.
  EXPECT_FALSE(table->TableExists());
}

TEST_F(RemoteTableTest, CreateTableHandsOverItsBlockAndLeavesTheTableOpen) {
  TProcSwap<TSyncCreateDB> recording(SyncCreateDB, &RecordingCreateDB);
  auto table = NewsTable("DBConfKvrnd");
  Watch(*table);
  // Both variables start with the opposite of what is expected, so the checks fail if the handler
  // does not run.
  bool openInAfterCreate = false;
  ThskPalmTableState stateInAfterCreate = tsBrowse;
  // This takes the place of the recorder set by Watch and so has to note the event itself.
  table->OnAfterTableCreate = [&](TObject*) {
    events_.emplace_back("AfterTableCreate");
    openInAfterCreate = table->Active();
    stateInAfterCreate = table->State();
  };
  EXPECT_FALSE(table->TableExists());
  table->CreateTable();
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeTableCreate", "AfterTableCreate"}));
  EXPECT_TRUE(openInAfterCreate);
  // At this event the database handle exists already, but the state changes to browse only after
  // it.
  EXPECT_EQ(stateInAfterCreate, tsClosed);

  EXPECT_EQ(Copy(gCreateInfo.Creator), 0x4B565241u);  // "KVRA", first character most significant
  EXPECT_EQ(Copy(gCreateInfo.DbType), 0x44415441u);   // "DATA"
  EXPECT_EQ(std::string(gCreateInfo.Name), "DBConfKvrnd");
  EXPECT_EQ(Copy(gCreateInfo.Flags), 0u);
  EXPECT_EQ(gCreateInfo.CardNumber, 0);
  EXPECT_EQ(Copy(gCreateInfo.Version), 256);
  EXPECT_EQ(Copy(gCreateInfo.Reserved), 0u);

  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->State(), tsBrowse);
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_EQ(table->RecordCount(), 0);
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_TRUE(table->Bof());
  EXPECT_TRUE(table->Eof());
  // Six empty texts, one per field, as there is no record to read.
  EXPECT_EQ(Row(*table), Texts(6));
  EXPECT_TRUE(table->TableExists());
  // The new database is open already: opening does nothing, and no AppInfo block was read.
  table->Open();
  EXPECT_EQ(events_.size(), 2u);
  const std::vector<std::string>& calls = Calls();
  // A new database has no AppInfo block worth reading, and the Open above returned before any
  // read.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SyncReadDBAppInfoBlock"), 0);
  table->Close();
  EXPECT_EQ(events_.back(), "AfterClose");
  EXPECT_EQ(Handheld().OpenDatabaseCount(), 0u);

  TPdbDatabase file = File("DBConfKvrnd");
  EXPECT_EQ(file.Name, "DBConfKvrnd");
  EXPECT_EQ(PdbCodeText(file.Type), "DATA");
  EXPECT_EQ(PdbCodeText(file.Creator), "KVRA");
  EXPECT_EQ(file.Version, 256);
  EXPECT_TRUE(file.Records.empty());
}

TEST_F(RemoteTableTest, CreateTableNamesFlagsAndRefusals) {
  TProcSwap<TSyncCreateDB> recording(SyncCreateDB, &RecordingCreateDB);
  struct Case {
    ThskPalmCreateFlags flags;
    std::uint32_t dbFlags;
  };
  int n = 0;
  // The flags add up bit by bit: 0x40 and 0x20 make 0x60. The last case sets five flags, 0x04 +
  // 0x08 + 0x10 + 0x40 + 0x20 = 0x7C, which also covers cfOkToInstallNewer as 0x10.
  for (const Case& c :
       {Case{{cfCopyPrevention, cfResetAfterInstall}, 0x60}, Case{{cfCopyPrevention}, 0x40},
        Case{{cfResetAfterInstall}, 0x20}, Case{{cfAppInfoDirty}, 0x04}, Case{{cfBackup}, 0x08},
        Case{{cfAppInfoDirty, cfBackup, cfOkToInstallNewer, cfCopyPrevention, cfResetAfterInstall},
             0x7C}}) {
    // Each case needs a new name, since creating an existing database fails. Flags0 is used for
    // just that at the end.
    auto table = NewsTable("Flags" + std::to_string(n++));
    table->SetCreateFlags(c.flags);
    table->CreateTable();
    EXPECT_EQ(Copy(gCreateInfo.Flags), c.dbFlags);
    EXPECT_EQ(MessageOf([&] { table->SetCreateFlags({}); }), kClosedRequired);
    table->Close();
  }

  // A name of 40 characters creates the database under its first 31.
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  auto table = NewsTable(longName);
  table->CreateTable();
  EXPECT_EQ(std::string(gCreateInfo.Name), longName.substr(0, 31));
  Watch(*table);
  EXPECT_EQ(MessageOf([&] { table->CreateTable(); }), kClosedRequired);
  EXPECT_EQ(MessageOf([&] { table->DeleteTable(); }), kClosedRequired);
  // The refusal on an open table comes before the first event, unlike the refusal of a bad creator
  // below.
  EXPECT_TRUE(events_.empty());
  table->Close();

  // An invalid creator refuses after BeforeTableCreate, before any Sync Manager call.
  ThskPalmRemoteTable loaded(nullptr);
  loaded.SetTableName("NoCreator");
  events_.clear();
  Watch(loaded);
  Handheld().ClearCallLog();
  EXPECT_EQ(MessageOf([&] { loaded.CreateTable(); }), "The Creator ID \"\" is invalid");
  EXPECT_THROW(loaded.CreateTable(), ECreatorIDError);
  // One event for each of the two attempts, and no AfterTableCreate.
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeTableCreate", "BeforeTableCreate"}));
  EXPECT_TRUE(Calls().empty());
  EXPECT_FALSE(loaded.Active());

  // A database that exists already: the table stays closed.
  events_.clear();
  loaded.SetCreatorID("KVRA");
  loaded.SetTableName("Flags0");
  EXPECT_EQ(SyncErrorOf([&] { loaded.CreateTable(); }), 16395);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeTableCreate"}));
  EXPECT_FALSE(loaded.Active());
  EXPECT_EQ(loaded.State(), tsClosed);
}

TEST_F(RemoteTableTest, OpeningAnEmptyDatabase) {
  MakeDatabase("Empty", {});
  auto table = NewsTable("Empty");
  Watch(*table);
  table->Open();
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
  EXPECT_EQ(table->State(), tsBrowse);
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_EQ(table->RecordCount(), 0);
  EXPECT_TRUE(table->Bof());
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_EQ(Row(*table), Texts(6));
  // Opening itself marks the stream as modified, even though the block read is empty.
  EXPECT_TRUE(table->AppInfo().Modified());
  EXPECT_EQ(table->AppInfo().Size(), 0);
  // Opening an open table does nothing.
  Handheld().ClearCallLog();
  table->Open();
  EXPECT_TRUE(Calls().empty());
  // Every close after an open writes the AppInfo block back, touched or not.
  table->Close();
  // The block is written while the handle is still open, so this order matters.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SyncWriteDBAppInfoBlock", "SyncCloseDB"}));
  EXPECT_EQ(events_.back(), "AfterClose");
  EXPECT_EQ(table->State(), tsClosed);
}

TEST_F(RemoteTableTest, TheNewsRecordReachesTheHandheldByteForByte) {
  MakeDatabase("DBNotKvrnd", {{"1", "", "abc", "", "", "x"}});
  TPdbDatabase file = File("DBNotKvrnd");
  ASSERT_EQ(file.Records.size(), 1u);
  // Each text is followed by one zero byte and an empty text is the zero byte alone: 2 + 1 + 4 + 1
  // + 1 + 2 = 11 bytes.
  EXPECT_EQ(file.Records[0].Bytes,
            (TPdbBytes{0x31, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x78, 0x00}));
  EXPECT_EQ(file.Records[0].ID, kFirstRecordID);
  auto table = NewsTable();
  table->Open();
  EXPECT_EQ(Row(*table), (Texts{"1", "", "abc", "", "", "x"}));
  EXPECT_EQ(table->FieldByName("TITULO")->AsString(), "abc");
  EXPECT_EQ(table->RecordID(), static_cast<std::int32_t>(kFirstRecordID));
}

TEST_F(RemoteTableTest, AppendPostNextThreeTimesOnAnEmptyTable) {
  auto table = NewsTable();
  table->CreateTable();
  Watch(*table);
  std::vector<std::int32_t> ids;
  for (const char* first : {"a", "b", "c"}) {
    AppendRow(*table, Row(first));
    // After posting a new record the position is the record count, 1 and 1 in the first round,
    // although RecordID still names the record written.
    EXPECT_EQ(table->RecNo(), table->RecordCount());
    ids.push_back(table->RecordID());
    table->Next();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->RecordID(), 0);
    EXPECT_EQ(Row(*table), Row(first));  // the end keeps the values of the posted record
  }
  // Three rounds of the same six events: two for Append, two for Post and two for Next, which
  // reports a change even when it arrives at the end.
  EXPECT_EQ(events_,
            (std::vector<std::string>{"BeforeInsert", "AfterInsert", "BeforePost", "AfterPost",
                                      "BeforeRecChange", "AfterRecChange", "BeforeInsert",
                                      "AfterInsert", "BeforePost", "AfterPost", "BeforeRecChange",
                                      "AfterRecChange", "BeforeInsert", "AfterInsert", "BeforePost",
                                      "AfterPost", "BeforeRecChange", "AfterRecChange"}));
  table->Close();
  TPdbDatabase file = File("DBNotKvrnd");
  ASSERT_EQ(file.Records.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<std::int32_t>(file.Records[i].ID), ids[i]);
    // A record written from here carries the dirty mark, by which later reads can pick out
    // modified records.
    EXPECT_EQ(file.Records[i].Attributes & pdbRecAttrDirty, pdbRecAttrDirty);
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST_F(RemoteTableTest, WalkingAndDeletingEveryRecord) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b"), Row("c")});
  auto table = NewsTable();
  table->Open();
  Texts firsts;
  table->First();
  while (!table->Eof()) {
    firsts.push_back(table->Fields()->Items(0)->AsString());
    table->Next();
  }
  EXPECT_EQ(firsts, (Texts{"a", "b", "c"}));

  table->First();
  Watch(*table);
  while (!table->Eof()) table->Delete();
  // Delete makes the following record current without the two events for a record change.
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeDelete", "AfterDelete", "BeforeDelete",
                                               "AfterDelete", "BeforeDelete", "AfterDelete"}));
  // Deleting at position 0 moves the rest up, so the position stays 0 until the count gets there
  // as well.
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_EQ(table->RecordCount(), 0);
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_EQ(Row(*table), Row("c"));  // the deleted record's values stay
  EXPECT_EQ(MessageOf([&] { table->Delete(); }), "The operation requires an active record");
  table->Close();
  EXPECT_TRUE(File("DBNotKvrnd").Records.empty());
}

TEST_F(RemoteTableTest, DeletingTheLastRecordStandsAtTheEnd) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b")});
  auto table = NewsTable();
  table->Open();
  // Moves to the last record, so that nothing follows it when it is deleted.
  table->Next();
  EXPECT_EQ(Row(*table), Row("b"));
  table->Delete();
  // The position stays 1 while the count drops from 2 to 1, and equal numbers mean the end.
  EXPECT_EQ(table->RecNo(), 1);
  EXPECT_EQ(table->RecordCount(), 1);
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_EQ(Row(*table), Row("b"));
  EXPECT_EQ(table->RecordAttributes(), 0);
  // At the end the category reads as the filter, here -1 for no filter.
  EXPECT_EQ(table->RecordCategory(), -1);
}

TEST_F(RemoteTableTest, NextAfterPostDependsOnTheCategoryFilter) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b"), Row("c")}, 3);
  auto table = NewsTable();
  table->Open();
  table->Edit();
  table->Fields()->Items(1)->SetAsString("edited");
  table->Post();
  // Posting an edited record leaves the position on it, where posting a new one goes to the end.
  EXPECT_EQ(table->RecNo(), 0);
  table->Next();  // reads the record just written once more
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_EQ(table->Fields()->Items(1)->AsString(), "edited");
  table->Next();
  EXPECT_EQ(table->RecNo(), 1);
  EXPECT_EQ(Row(*table), Row("b"));

  table->First();
  table->SetCategoryFilter(3);  // reads the first record of category 3
  EXPECT_EQ(table->Fields()->Items(0)->AsString(), "a");
  EXPECT_EQ(table->RecordCategory(), 3);
  table->Edit();
  table->Post();
  table->Next();  // with a filter, the first Next goes on
  // Without a filter the same sequence needed two calls of Next to reach "b".
  EXPECT_EQ(table->Fields()->Items(0)->AsString(), "b");
  table->Close();
  // The empty second text has become "edited" with its zero byte, followed by the four empty
  // texts.
  EXPECT_EQ(File("DBNotKvrnd").Records[0].Bytes,
            (TPdbBytes{'a', 0, 'e', 'd', 'i', 't', 'e', 'd', 0, 0, 0, 0, 0}));
}

TEST_F(RemoteTableTest, EditingStatesAndTheirChecks) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b")});
  auto table = NewsTable();
  const std::string editRequired = "The operation requires the table to be in edit or insert mode";
  Watch(*table);
  // Closed: the open check comes first.
  for (auto op : std::vector<std::function<void()>>{
           [&] { table->Post(); }, [&] { table->Cancel(); }, [&] { table->Edit(); },
           [&] { table->Insert(); }, [&] { table->Append(); }, [&] { table->First(); },
           [&] { table->Last(); }, [&] { table->Delete(); }, [&] { table->PurgeDeletedRecords(); },
           [&] { table->DeleteRecordById(99); }, [&] { table->GotoRecordById(99); },
           [&] { table->SetRecNo(0); }, [&] { table->SetCategoryFilter(20); },
           [&] { table->GetFieldValue(0); }, [&] { table->LoadAppInfo(table->AppInfo()); }}) {
    // The arguments 99 and 20 are not valid either, but the message shows that they are not looked
    // at on a closed table.
    EXPECT_EQ(MessageOf(op), kOpenRequired);
  }
  EXPECT_TRUE(events_.empty());

  table->Open();
  events_.clear();
  Handheld().ClearCallLog();
  // In browse mode Post and Cancel are refused before their events and before any call to the
  // handheld.
  EXPECT_EQ(MessageOf([&] { table->Post(); }), editRequired);
  EXPECT_EQ(MessageOf([&] { table->Cancel(); }), editRequired);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(Calls().empty());

  table->Edit();
  EXPECT_EQ(table->State(), tsEdit);
  for (auto op : std::vector<std::function<void()>>{
           [&] { table->Edit(); }, [&] { table->Insert(); }, [&] { table->Append(); },
           [&] { table->First(); }, [&] { table->Last(); }, [&] { table->Delete(); },
           [&] { table->EmptyTable(); }, [&] { table->DeleteRecordById(99); },
           [&] { table->GotoRecordById(99); }, [&] { table->SetRecNo(0); },
           [&] { table->SetCategoryFilter(20); }}) {
    EXPECT_EQ(MessageOf(op), kInEditMode);
  }
  // Just the successful Edit has fired; the refused operations stop before their events.
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeEdit", "AfterEdit"}));
  EXPECT_TRUE(table->GotoRecordById(table->RecordID()));  // the current record needs no check
  table->PurgeDeletedRecords();                           // accepted while editing

  // Cancel keeps the values set while editing; the handheld's record is unchanged.
  table->Fields()->Items(0)->SetAsString("changed");
  table->Cancel();
  EXPECT_EQ(table->State(), tsBrowse);
  EXPECT_EQ(table->Fields()->Items(0)->AsString(), "changed");
  // Next while editing replaces the values and leaves the state alone.
  table->Edit();
  // Goes from the first record to the second while the table is still in edit mode, and the
  // unposted value is lost without a message.
  table->Next();
  EXPECT_EQ(table->State(), tsEdit);
  EXPECT_EQ(Row(*table), Row("b"));
  table->Cancel();
  table->Close();
  // Neither "changed" nor the second edit was posted, so the record is still "a" and five empty
  // texts.
  EXPECT_EQ(File("DBNotKvrnd").Records[0].Bytes, (TPdbBytes{'a', 0, 0, 0, 0, 0, 0}));

  // Prior is not implemented. It throws before looking at the state, so a closed table gives the
  // same error as an open one.
  EXPECT_EQ(MessageOf([&] { table->Prior(); }), "Prior");
  EXPECT_THROW(table->Prior(), ENotImplError);
  table->Open();
  EXPECT_THROW(table->Prior(), ENotImplError);
}

TEST_F(RemoteTableTest, InsertTakesTheCategoryOfTheRecordBefore) {
  MakeDatabase("DBNotKvrnd", {Row("a")}, 5);
  auto table = NewsTable();
  table->Open();
  EXPECT_EQ(table->RecordCategory(), 5);
  // MakeDatabase wrote the record just now, hence the dirty mark.
  EXPECT_EQ(table->RecordAttributes(), pdbRecAttrDirty);
  table->Insert();
  // Insert clears the attributes and the values but keeps the category, which Post then writes.
  EXPECT_EQ(table->RecordAttributes(), 0);
  EXPECT_EQ(Row(*table), Texts(6));
  table->Fields()->Items(0)->SetAsString("b");
  table->Post();
  table->Close();
  TPdbDatabase file = File("DBNotKvrnd");
  ASSERT_EQ(file.Records.size(), 2u);
  // The test set no category for the new record; the 5 comes from the record that was current
  // before Insert.
  EXPECT_EQ(file.Records[1].Category, 5);
}

TEST_F(RemoteTableTest, FailuresLeaveWhatTheyLeave) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b"), Row("c")});
  auto table = NewsTable();
  table->Open();
  // Starting on the second record makes it visible whether a failure moved the position.
  table->Next();
  Watch(*table);

  // First: a failed reset keeps the position; a failed read leaves it at 0 and the values.
  Fail("SyncResetRecordIndex");
  EXPECT_EQ(SyncErrorOf([&] { table->First(); }), kSystemError);
  // The reset comes before the position is changed, so its failure changes nothing.
  EXPECT_EQ(table->RecNo(), 1);
  Fail("SyncReadRecordByIndex");
  EXPECT_EQ(SyncErrorOf([&] { table->First(); }), kSystemError);
  // Here the reset worked and set the position, and the read after it failed. Position and values
  // no longer belong together.
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_EQ(Row(*table), Row("b"));
  // Next: the position has moved on, the values stay.
  EXPECT_EQ(SyncErrorOf([&] { table->Next(); }), kSystemError);
  EXPECT_EQ(table->RecNo(), 1);
  EXPECT_EQ(Row(*table), Row("b"));
  // AfterRecChange means that a record was really read, so none of the three failures fires it.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "AfterRecChange"), 0);

  // Post: the state and the values stay, so the caller may post again.
  FailNothing();
  table->Append();
  table->Fields()->Items(0)->SetAsString("d");
  events_.clear();
  Fail("SyncWriteRec");
  EXPECT_EQ(SyncErrorOf([&] { table->Post(); }), kSystemError);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforePost"}));
  // The failed Post stays in insert mode, where the same values can be posted once more without
  // another Append.
  EXPECT_EQ(table->State(), tsInsert);
  EXPECT_EQ(table->Fields()->Items(0)->AsString(), "d");
  FailNothing();
  table->Post();
  EXPECT_EQ(table->RecordCount(), 4);

  // Delete: nothing deleted, nothing read.
  table->First();
  events_.clear();
  Fail("SyncDeleteRec");
  EXPECT_EQ(SyncErrorOf([&] { table->Delete(); }), kSystemError);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeDelete"}));
  FailNothing();
  EXPECT_EQ(table->RecordCount(), 4);
  // The record is still there and its values are still shown, because the read of the following
  // record never took place.
  EXPECT_EQ(Row(*table), Row("a"));

  // A record that cannot be encoded writes nothing.
  table->SetReadOnly(false);
  table->Close();
  auto numbers = std::make_unique<ThskPalmRemoteTable>(nullptr);
  numbers->SetTableName("DBNotKvrnd");
  numbers->FieldDefs()->Add()->SetDataType(ptLong);
  numbers->Open();
  numbers->Append();
  // Setting the text does not check it against ptLong. The conversion happens in Post, which fails
  // before a write.
  numbers->Fields()->Items(0)->SetAsString("no number");
  EXPECT_EQ(MessageOf([&] { numbers->Post(); }), "'no number' is not a valid integer value");
  EXPECT_EQ(numbers->RecordCount(), 4);
}

TEST_F(RemoteTableTest, OpenAndCloseFailures) {
  MakeDatabase("DBNotKvrnd", {Row("a")});
  auto table = NewsTable();
  Watch(*table);
  // An open that fails after the database opened keeps the handle but not the state.
  Fail("SyncReadRecordByIndex");
  EXPECT_EQ(SyncErrorOf([&] { table->Open(); }), kSystemError);
  // Active tells whether there is a handle, State whether the open was completed. After this
  // failure the two disagree.
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->State(), tsClosed);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeOpen"}));
  FailNothing();
  // Close goes by the handle and not by the state, so it can release what the failed open left
  // behind.
  table->Close();
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeOpen", "BeforeClose", "AfterClose"}));
  EXPECT_EQ(Handheld().OpenDatabaseCount(), 0u);

  // A failing close leaves the table inactive, the state as it was, without AfterClose.
  table->Open();
  events_.clear();
  Fail("SyncCloseDB");
  EXPECT_EQ(SyncErrorOf([&] { table->Close(); }), kSystemError);
  // The handle is given up even though the handheld reported an error, so a second Close is not
  // the way to try again.
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->State(), tsBrowse);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeClose"}));
  FailNothing();
}

TEST_F(RemoteTableTest, DestroyingAnOpenTableClosesWithoutEvents) {
  MakeDatabase("DBNotKvrnd", {Row("a")});
  {
    auto table = NewsTable();
    table->Open();
    Watch(*table);
    // The handlers are still attached at this point, yet the destructor closes the database
    // without calling them.
    table.reset();
  }
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Handheld().OpenDatabaseCount(), 0u);
  {
    auto table = NewsTable();
    table->Open();
    Fail("SyncCloseDB");
    // An error from closing must stay inside the destructor, since an exception leaving it would
    // end the program.
    EXPECT_NO_THROW(table.reset());
    FailNothing();
  }
}

TEST_F(RemoteTableTest, TableExistsOpensForReadingOnly) {
  TProcSwap<TSyncOpenDB> recording(SyncOpenDB, &RecordingOpenDB);
  gOpenModes.clear();
  MakeDatabase("DBNotKvrnd", {});
  auto table = NewsTable();
  EXPECT_TRUE(table->TableExists());
  // Creating a database does not go through SyncOpenDB, so MakeDatabase has added nothing and the
  // one entry is from TableExists.
  EXPECT_EQ(gOpenModes, std::vector<std::uint8_t>{0x80});
  EXPECT_EQ(Handheld().OpenDatabaseCount(), 0u);
  Fail("SyncOpenDB", 0x4004);
  // A missing database gives false, but another error is passed on, as it says nothing about
  // whether the database exists.
  EXPECT_EQ(SyncErrorOf([&] { table->TableExists(); }), 0x4004);
  FailNothing();

  // The open modes of the table: write unless read-only, show-secret by option.
  table->Open();
  Handheld().ClearCallLog();
  EXPECT_TRUE(table->TableExists());
  // An open table is its own proof and needs no call to the handheld.
  EXPECT_TRUE(Calls().empty());
  table->Close();
  table->SetReadOnly(true);
  table->Open();
  table->Close();
  table->SetReadOnly(false);
  table->SetOptions({opShowSecret});
  table->Open();
  table->Close();
  // Two from TableExists, the failed call included, then the three opens. 0x80 is reading, 0x40 is
  // added for writing and 0x10 for secret records.
  EXPECT_EQ(gOpenModes, (std::vector<std::uint8_t>{0x80, 0x80, 0xC0, 0x80, 0xD0}));
}

TEST_F(RemoteTableTest, EmptyTableOpenAndClosed) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b")});
  auto table = NewsTable();
  Watch(*table);
  table->EmptyTable();  // closed: opens, purges and closes on its own
  EXPECT_FALSE(table->Active());
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(Handheld().OpenDatabaseCount(), 0u);
  EXPECT_TRUE(File("DBNotKvrnd").Records.empty());

  MakeDatabase("Other", {Row("x")});
  table->SetTableName("Other");
  Fail("SyncPurgeAllRecs");
  EXPECT_EQ(SyncErrorOf([&] { table->EmptyTable(); }), kSystemError);
  EXPECT_EQ(Handheld().OpenDatabaseCount(), 0u);  // closed what it opened
  Fail("SyncOpenDB");
  EXPECT_EQ(SyncErrorOf([&] { table->EmptyTable(); }), kSystemError);
  FailNothing();
  // The failed purge and the failed open both left the record in place.
  EXPECT_EQ(File("Other").Records.size(), 1u);
  table->SetTableName("Missing");
  EXPECT_EQ(SyncErrorOf([&] { table->EmptyTable(); }), kNotFound);

  table->SetTableName("Other");
  table->Open();
  events_.clear();
  table->EmptyTable();
  EXPECT_TRUE(events_.empty());
  // On an open table the purge leaves an empty table in browse mode, with cleared values and no
  // handle change.
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(Row(*table), Texts(6));
  EXPECT_EQ(table->State(), tsBrowse);
}

TEST_F(RemoteTableTest, DeleteTableRemovesTheDatabase) {
  MakeDatabase("DBNotKvrnd", {});
  auto table = NewsTable();
  table->DeleteTable();
  EXPECT_FALSE(table->TableExists());
  // The second delete finds nothing and reports it as an error, where TableExists just says false.
  EXPECT_EQ(SyncErrorOf([&] { table->DeleteTable(); }), kNotFound);
}

TEST_F(RemoteTableTest, RecordsById) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b"), Row("c")});
  auto table = NewsTable();
  table->Open();
  // The IDs are collected in a walk, because the handheld assigns them when the records are
  // written.
  const std::int32_t first = table->RecordID();
  table->Next();
  const std::int32_t second = table->RecordID();
  table->Next();
  const std::int32_t third = table->RecordID();
  Watch(*table);

  EXPECT_TRUE(table->GotoRecordById(second));
  EXPECT_EQ(table->RecNo(), 1);
  EXPECT_EQ(Row(*table), Row("b"));
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeRecChange", "AfterRecChange"}));
  table->Next();  // goes on from the record found
  EXPECT_EQ(Row(*table), Row("c"));

  events_.clear();
  // An unknown ID gives false and no exception, but the old position is lost: it goes to 0 with no
  // current record, while the values stay.
  EXPECT_FALSE(table->GotoRecordById(0x777777));
  EXPECT_EQ(table->RecNo(), 0);
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_EQ(Row(*table), Row("c"));
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeRecChange"}));

  EXPECT_TRUE(table->GotoRecordById(third));
  Fail("SyncReadRecordById");
  EXPECT_EQ(SyncErrorOf([&] { table->GotoRecordById(first); }), kSystemError);
  FailNothing();
  // After a real error the record and position from before are kept, unlike after an ID that was
  // not found.
  EXPECT_EQ(table->RecordID(), third);
  EXPECT_EQ(table->RecNo(), 2);

  // Another record's ID deletes that record and leaves the position and values.
  events_.clear();
  table->DeleteRecordById(first);
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeDelete", "AfterDelete"}));
  EXPECT_EQ(table->RecordID(), third);
  // The position is still 2 although a record in front of it is gone and two are left.
  EXPECT_EQ(table->RecNo(), 2);
  EXPECT_EQ(Row(*table), Row("c"));
  // The current record's ID is a Delete: the following record becomes current.
  EXPECT_TRUE(table->GotoRecordById(second));
  table->DeleteRecordById(second);
  EXPECT_EQ(table->RecordID(), third);
  EXPECT_EQ(Row(*table), Row("c"));
  // Three records less the first and the second leave the third.
  EXPECT_EQ(table->RecordCount(), 1);

  table->Close();
  EXPECT_TRUE(table->GotoRecordById(third));  // the current ID, even on a closed table
}

TEST_F(RemoteTableTest, LastStandsAtTheEndWithoutACurrentRecord) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b")});
  auto table = NewsTable();
  table->Open();
  Watch(*table);
  table->Last();
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(table->Eof());
  // Last goes behind the last record and does not read it: with records 0 and 1 the position is 2.
  EXPECT_EQ(table->RecNo(), 2);
  EXPECT_EQ(Row(*table), Texts(6));
  EXPECT_EQ(table->RecordID(), 0);
  EXPECT_EQ(MessageOf([&] { table->Delete(); }), "The operation requires an active record");
  // Edit and Post at the end add a record instead of overwriting the one read before.
  table->Edit();
  table->Fields()->Items(0)->SetAsString("new");
  table->Post();
  EXPECT_EQ(table->RecordCount(), 3);
  table->Close();
  EXPECT_EQ(File("DBNotKvrnd").Records[0].Bytes, (TPdbBytes{'a', 0, 0, 0, 0, 0, 0}));
}

TEST_F(RemoteTableTest, RecordPositionByIndex) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b")});
  auto table = NewsTable();
  table->Open();
  Watch(*table);
  table->SetRecNo(1);
  EXPECT_EQ(Row(*table), Row("b"));
  EXPECT_EQ(table->RecNo(), 1);
  EXPECT_FALSE(table->Bof());
  // The record count itself is a valid position and means the end. With two records 2 is accepted,
  // and 3 and -1 are refused.
  table->SetRecNo(2);  // past the end: nothing read, values empty
  EXPECT_EQ(Row(*table), Texts(6));
  EXPECT_TRUE(table->Eof());
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeRecChange", "AfterRecChange",
                                               "BeforeRecChange", "AfterRecChange"}));
  events_.clear();
  EXPECT_EQ(MessageOf([&] { table->SetRecNo(3); }), "The Record Number \"3\" could not be found");
  EXPECT_EQ(MessageOf([&] { table->SetRecNo(-1); }), "The Record Number \"-1\" could not be found");
  // The number is checked after BeforeRecChange, so a refused one has fired that event without its
  // partner.
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeRecChange", "BeforeRecChange"}));
  EXPECT_EQ(table->RecNo(), 2);
}

TEST_F(RemoteTableTest, CategoryFilterValuesAndChecks) {
  MakeDatabase("DBNotKvrnd", {Row("a")}, 14);
  auto table = NewsTable();
  table->SetCategoryFilter(-1);  // the current value: nothing happens, closed or not
  // On a closed table the open check wins over the range check, though 15 is out of range too.
  EXPECT_EQ(MessageOf([&] { table->SetCategoryFilter(15); }), kOpenRequired);
  table->Open();
  // Valid filters run from -1, meaning none, to 14, so 15 and -2 are the nearest values refused.
  EXPECT_EQ(MessageOf([&] { table->SetCategoryFilter(15); }),
            "The category number \"15\" is invalid");
  EXPECT_EQ(MessageOf([&] { table->SetCategoryFilter(-2); }),
            "The category number \"-2\" is invalid");
  Watch(*table);
  table->SetCategoryFilter(14);
  EXPECT_EQ(table->CategoryFilter(), 14);
  EXPECT_EQ(Row(*table), Row("a"));
  table->SetCategoryFilter(0);  // no record of category 0: the end
  EXPECT_TRUE(table->Eof());
  // At the end the category reads as the filter, so it is 0 although no such record exists.
  EXPECT_EQ(table->RecordCategory(), 0);
  Handheld().ClearCallLog();
  table->SetCategoryFilter(0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeRecChange", "AfterRecChange",
                                               "BeforeRecChange", "AfterRecChange"}));
}

TEST_F(RemoteTableTest, PropertySettersCloseOnAChange) {
  MakeDatabase("DBNotKvrnd", {Row("a")});
  auto table = NewsTable();
  table->Open();
  Watch(*table);
  // The values held already, and the card number, leave the table open.
  table->SetTableName("DBNotKvrnd");
  table->SetCreatorID("KVRA");
  table->SetTableType("DATA");
  table->SetVersion(256);
  table->SetOptions({});
  // The card number is a real change and still does not close the table, unlike the properties
  // tested below.
  table->SetCardNum(1);
  EXPECT_TRUE(table->Active());
  EXPECT_TRUE(events_.empty());
  // Put back because the database lies on card 0, where the later opens look for it.
  table->SetCardNum(0);

  // The table is closed before the text is checked, so even a refused type closes it. The old type
  // is kept.
  EXPECT_EQ(MessageOf([&] { table->SetTableType("DAT"); }), "The TableType \"DAT\" is invalid");
  EXPECT_EQ(events_, (std::vector<std::string>{"BeforeClose", "AfterClose"}));
  EXPECT_FALSE(table->Active());
  EXPECT_EQ(table->TableType(), "DATA");
  EXPECT_THROW(table->SetCreatorID("KV\tA"), ECreatorIDError);
  EXPECT_EQ(table->CreatorID(), "KVRA");
  table->SetTableType("TEXT");
  EXPECT_EQ(table->TableType(), "TEXT");

  for (auto change : std::vector<std::function<void()>>{
           [&] { table->SetVersion(2); }, [&] { table->SetOptions({opArchived}); },
           [&] { table->SetCreatorID("ABCD"); }, [&] { table->SetTableName("Other"); }}) {
    // Restores the name for each round, which the last change would otherwise leave as "Other".
    table->SetTableName("DBNotKvrnd");
    table->Open();
    change();
    EXPECT_FALSE(table->Active());
  }
}

TEST_F(RemoteTableTest, DesignTimeAndLoading) {
  // A global default that other tests would see, hence the clearing at the end of the test.
  DefaultCreatorID = "KVRA";
  TComponent designer(nullptr);
  // Set before the table is made, because at design time the table takes the default creator
  // during construction.
  designer.SetDesigning(true);
  // Owned by the designer component, which deletes it.
  auto* designed = new ThskPalmRemoteTable(&designer);
  EXPECT_EQ(designed->CreatorID(), "KVRA");
  designed->SetTableName("DBNotKvrnd");
  designed->SetActive(false);  // closed already: nothing to refuse
  EXPECT_EQ(MessageOf([&] { designed->SetActive(true); }),
            "The operation is only allowed at runtime");

  // At run time the creator comes from the stored form, or from the default once it is loaded.
  ThskPalmRemoteTable loaded(nullptr);
  EXPECT_EQ(loaded.CreatorID(), "");
  loaded.SetLoading(true);
  loaded.SetTableName("DBNotKvrnd");
  // Loading has left the creator empty, so this is where the default fills it in.
  loaded.Loaded();
  EXPECT_EQ(loaded.CreatorID(), "KVRA");
  EXPECT_FALSE(loaded.IsLoading());
  DefaultCreatorID = "XXXX";
  // A second call finds a creator already set and does not replace it with the changed default.
  loaded.Loaded();
  EXPECT_EQ(loaded.CreatorID(), "KVRA");
  DefaultCreatorID.clear();
}

TEST_F(RemoteTableTest, FieldValuesByType) {
  TFormatSettingsScope brazilian;
  auto table = std::make_unique<ThskPalmRemoteTable>(nullptr);
  table->SetTableName("Types");
  table->SetCreatorID("KVRA");
  // The position in this list is the field index used below: 0 is the byte, 9 the custom bytes and
  // 10 the date with time.
  const std::vector<ThskPalmFieldType> types = {ptByte,   ptWord,   ptLong,    ptDate,
                                                ptTime,   ptString, ptInt64,   ptSingle,
                                                ptDouble, ptCustom, ptDateTime};
  for (ThskPalmFieldType type : types) {
    ThskPalmFieldDef* def = table->FieldDefs()->Add();
    def->SetDataType(type);
    // The custom type is given a length of three bytes; the other types are defined with size 0.
    def->SetSize(type == ptCustom ? 3 : 0);
  }
  table->CreateTable();
  ThskPalmFields& f = *table->Fields();
  table->Append();
  // Empty texts.
  EXPECT_EQ(f.Items(1)->Value().VarType(), varInteger);
  EXPECT_EQ(f.Items(1)->Value().AsInteger(), 0);
  EXPECT_EQ(f.Items(7)->Value().VarType(), varDouble);
  EXPECT_EQ(f.Items(3)->Value().VarType(), varString);
  EXPECT_EQ(f.Items(3)->AsString(), "");
  EXPECT_TRUE(f.Items(9)->Value().IsArray());
  EXPECT_EQ(f.Items(9)->Value().HighBound(), -1);

  f.Items(0)->SetAsString("255");
  // The dollar sign marks a hexadecimal number, here 65535, the largest a word holds.
  f.Items(1)->SetAsString("$FFFF");
  f.Items(2)->SetAsString("-5");
  f.Items(3)->SetAsString("15/03/2004");
  f.Items(4)->SetAsString("13:45");
  f.Items(5)->SetAsString("texto");
  f.Items(6)->SetAsString("-9000000000");
  f.Items(7)->SetValue(Variant(0.1));
  f.Items(8)->SetValue(Variant(2.5));
  // The third number does not fit a byte and keeps its low eight bits: 300 - 256 = 44.
  f.Items(9)->SetValue(VarArrayOf({1, 2, 300}));
  f.Items(10)->SetValue(VarFromDateTime(EncodeDate(2004, 3, 15) + EncodeTime(13, 45, 30, 0)));
  table->Post();
  // Reads the record back from the handheld, so the checks below see values that went through the
  // packed form.
  table->First();
  EXPECT_EQ(f.Items(0)->Value().AsInteger(), 255);
  EXPECT_EQ(f.Items(1)->Value().AsInteger(), 65535);
  EXPECT_EQ(f.Items(2)->Value().AsInteger(), -5);
  EXPECT_EQ(f.Items(3)->Value().VarType(), varDate);
  EXPECT_EQ(f.Items(3)->Value().AsDouble(), EncodeDate(2004, 3, 15));
  // A time alone has day number 0, which is formatted as 30 December 1899.
  EXPECT_EQ(f.Items(4)->AsString(), "30/12/1899 13:45:00");
  EXPECT_EQ(f.Items(5)->AsString(), "texto");
  // A 64-bit number comes back as text, and not as an integer variant.
  EXPECT_EQ(f.Items(6)->Value().VarType(), varString);
  EXPECT_EQ(f.Items(6)->AsString(), "-9000000000");
  // The value was stored in single precision, so it is compared with 0.1f widened and not with
  // 0.1.
  EXPECT_EQ(f.Items(7)->Value().AsDouble(), static_cast<double>(0.1f));
  EXPECT_EQ(f.Items(8)->AsString(), "2,5");
  Variant bytes = f.Items(9)->Value();
  ASSERT_TRUE(bytes.IsArray());
  EXPECT_EQ(bytes.LowBound(), 0);
  EXPECT_EQ(bytes.HighBound(), 2);
  EXPECT_EQ(bytes.Element(2).AsInteger(), 44);
  // An array of bytes has no text form, so the custom field can be read through Value alone.
  EXPECT_THROW(f.Items(9)->AsString(), EVariantTypeCastError);
  EXPECT_EQ(f.Items(10)->AsString(), "15/03/2004 13:45:30");

  // Eleven fields have the indexes 0 to 10.
  EXPECT_EQ(MessageOf([&] { table->GetFieldValue(11); }), "List index out of bounds (11)");
  // New definitions on an open table: the values keep their length until the next read.
  table->FieldDefs()->Add();
  EXPECT_EQ(MessageOf([&] { table->GetFieldValue(11); }), "List index out of bounds (11)");
  // Last clears the values and thereby gives them the new length of twelve.
  table->Last();
  EXPECT_EQ(table->GetFieldValue(11).AsInteger(), 0);
}

TEST_F(RemoteTableTest, ReadOnlyTablesRefuseValues) {
  MakeDatabase("DBNotKvrnd", {Row("a")});
  auto table = NewsTable();
  table->SetReadOnly(true);
  // Values are refused even with this flag on, under which the field set test below fills a closed
  // table.
  table->SetDbSaving(true);
  table->Open();
  EXPECT_EQ(MessageOf([&] { table->Fields()->Items(0)->SetAsString("x"); }),
            "The database is read only");
  TMemoryStream block;
  EXPECT_EQ(MessageOf([&] { table->LoadAppInfo(block); }), "The database is read only");
  // The handheld refuses writes to a database opened for reading only.
  table->Edit();
  EXPECT_EQ(SyncErrorOf([&] { table->Post(); }), 0x4009);
}

TEST_F(RemoteTableTest, TheAppInfoBlockTravelsWithTheDatabase) {
  MakeDatabase("DBNotKvrnd", {});
  auto table = NewsTable();
  table->Open();
  TMemoryStream block;
  block.WriteBuffer("config", 6);
  // This fills the table's own stream. The handheld gets the six bytes at the close.
  table->LoadAppInfo(block);
  EXPECT_EQ(table->AppInfo().Size(), 6);
  table->Close();
  EXPECT_EQ(File("DBNotKvrnd").AppInfo, (TPdbBytes{'c', 'o', 'n', 'f', 'i', 'g'}));

  auto other = NewsTable();
  other->Open();
  ASSERT_EQ(other->AppInfo().Size(), 6);
  EXPECT_EQ(std::memcmp(other->AppInfo().Memory(), "config", 6), 0);
  // Whatever is written into the stream reaches the handheld at the close.
  other->AppInfo().SetPosition(0);
  // Overwrites one byte at the start and leaves the size at 6, so the other five letters stay.
  other->AppInfo().WriteBuffer("C", 1);
  other->Close();
  EXPECT_EQ(File("DBNotKvrnd").AppInfo, (TPdbBytes{'C', 'o', 'n', 'f', 'i', 'g'}));
  // The stream outlives the close.
  EXPECT_EQ(other->AppInfo().Size(), 6);

  // A block too large for the Sync Manager is not written; the database still closes.
  other->Open();
  other->AppInfo().SetSize(70000);
  EXPECT_EQ(MessageOf([&] { other->Close(); }),
            "The AppInfo block is larger than 65535 bytes and was not written");
  EXPECT_FALSE(other->Active());
  // The file still has the six bytes from before, not a cut-off part of the 70000.
  EXPECT_EQ(File("DBNotKvrnd").AppInfo.size(), 6u);
}

TEST_F(RemoteTableTest, ModifiedReadsMoveOverTheModifiedRecordsOnly) {
  MakeDatabase("DBNotKvrnd", {Row("a"), Row("b"), Row("c"), Row("d"), Row("e")});
  // Records a to e: categories 0, 1, 3, 3, 3; a and d not modified since the last HotSync.
  TPdbDatabase database = File("DBNotKvrnd");
  const std::uint8_t categories[] = {0, 1, 3, 3, 3};
  for (std::size_t i = 0; i < database.Records.size(); ++i) {
    // Changes the file directly while no table has it open. MakeDatabase wrote the five records as
    // modified, so the mark is taken from a and d afterwards.
    database.Records[i].Category = categories[i];
    if (i == 0 || i == 3)
      database.Records[i].Attributes &= static_cast<std::uint8_t>(~pdbRecAttrDirty);
  }
  TPdbBytes bytes = WritePdb(database);
  std::ofstream(Handheld().DatabasePath("DBNotKvrnd"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  struct Case {
    std::int8_t filter;
    const char* read;  // the one reading of the Sync Manager
    Texts records;
  };
  // Without a filter b, c and e are left. With filter 3 b drops out for its category, and d stays
  // out because it is not modified.
  for (const Case& c : {Case{-1, "SyncReadNextModifiedRec", {"b", "c", "e"}},
                        Case{3, "SyncReadNextModifiedRecInCategory", {"c", "e"}}}) {
    auto table = NewsTable();
    table->SetOptions(ThskPalmRemoteTableOptions{opModified});
    table->Open();
    // For -1 this is the value held already and does nothing.
    table->SetCategoryFilter(c.filter);
    // Leaves out the calls made by the open and the filter, so that the counts below belong to the
    // loop.
    Handheld().ClearCallLog();
    Texts read;
    for (table->First(); !table->Eof(); table->Next()) {
      read.push_back(table->Fields()->Items(0)->AsString());
      EXPECT_NE(table->RecordAttributes() & pdbRecAttrDirty, 0) << read.back();
    }
    // The loop ends through a read that finds nothing more, which is why the count below is one
    // above the number of records: 4 for b, c and e.
    EXPECT_EQ(read, c.records) << c.read;
    // Each record and the end were read the one way, whatever the position says.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), c.read), std::ssize(c.records) + 1);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "SyncReadRecordByIndex"), 0);
    EXPECT_EQ(table->RecordID(), 0);
    EXPECT_EQ(table->RecordCategory(), c.filter);
    EXPECT_EQ(table->RecNo(), 5);  // past the end: the record count
    table->Close();
  }
}

TEST_F(RemoteTableTest, TheCardNumberReachesTheSyncManager) {
  // Made before the procedures are swapped and on card 0, so its calls do not show up in the list.
  MakeDatabase("DBNotKvrnd", {Row("a")});
  TProcSwap<TSyncOpenDB> open(SyncOpenDB, &CardOfOpen);
  TProcSwap<TSyncDeleteDB> remove(SyncDeleteDB, &CardOfDelete);
  TProcSwap<TSyncCreateDB> create(SyncCreateDB, &CardOfCreate);
  auto table = NewsTable();
  table->SetCardNum(1);
  // The handheld has card 0 alone: on card 1 no database is found and none can be made.
  struct Case {
    const char* operation;
    std::function<void()> call;
    std::int32_t code;
  };
  for (const Case& c : {Case{"Open", [&] { table->Open(); }, kNotFound},
                        Case{"TableExists", [&] { EXPECT_FALSE(table->TableExists()); }, 0},
                        Case{"EmptyTable", [&] { table->EmptyTable(); }, kNotFound},
                        Case{"CreateTable", [&] { table->CreateTable(); }, SYNCERR_BAD_ARGUMENT},
                        Case{"DeleteTable", [&] { table->DeleteTable(); }, kNotFound}}) {
    // Emptied for each operation, so the comparison below also proves that the operation made
    // exactly one of the recorded calls.
    gCards.clear();
    EXPECT_EQ(SyncErrorOf(c.call), c.code) << c.operation;
    EXPECT_EQ(gCards, std::vector<std::int32_t>{1}) << c.operation;
    EXPECT_FALSE(table->Active()) << c.operation;
  }
  // The database of card 0 is as it was.
  table->SetCardNum(0);
  table->Open();
  EXPECT_EQ(Row(*table), Row("a"));
  EXPECT_EQ(gCards.back(), 0);
}

TEST_F(RemoteTableTest, FieldSetsAssignByPosition) {
  MakeDatabase("Source", {{"1", "2", "3", "4", "5", "6"}}, 7);
  auto source = NewsTable("Source");
  source->Open();
  // A value other than 0, so that copied attributes can be told from untouched ones.
  source->SetRecordAttributes(0x10);

  auto five = NewsTable("Five");
  // Takes away the last definition, which leaves five fields against the six of the source.
  delete five->FieldDefs()->Items(5);
  five->SetDbSaving(true);
  EXPECT_EQ(MessageOf([&] { five->Fields()->Assign(*source->Fields()); }),
            "The number of fields in the two field objects did not match");
  // The counts are compared before anything is copied, so neither the values nor the category 7
  // arrived.
  EXPECT_EQ(five->Values(), Texts(5));
  EXPECT_EQ(five->RecordCategory(), 0);

  // By position, whatever the names; attributes and category, but not the record ID.
  auto copy = NewsTable("Copy");
  copy->FieldDefs()->Items(0)->SetFieldName("Other");
  copy->SetDbSaving(true);
  // An ID of its own, which the assignment must leave alone.
  copy->SetRecordID(5);
  copy->Fields()->Assign(*source->Fields());
  EXPECT_EQ(copy->Values(), (Texts{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(copy->RecordAttributes(), 0x10);
  EXPECT_EQ(copy->RecordCategory(), 7);
  EXPECT_EQ(copy->RecordID(), 5);

  // A value that cannot be read ends the assignment.
  source->Close();
  // Values are read from the source table as the copy goes on, and a closed source refuses the
  // first one.
  EXPECT_EQ(MessageOf([&] { copy->Fields()->Assign(*source->Fields()); }), kOpenRequired);
  EXPECT_THROW(copy->Fields()->Assign(TPersistent()), EConvertError);
}
