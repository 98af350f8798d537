/*
 * Drives the handheld simulator through its Sync Manager operations against a real temporary
 * folder and checks two things: what each operation answers, and what the database file holds
 * afterwards. The fixture's helpers fill the packed parameter blocks, make the call and copy the
 * answers out. Files are also written directly, to start from states the operations do not make.
 * Since one database can be open at a time, a test closes its handle before it opens or creates
 * the next; the close is also what brings changes into the file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "tests/support/TempFolder.h"

namespace {

// The answer to a create or an open while a database is still open, be it another one or the same.
constexpr std::int32_t kTooManyOpen = 268452867;

// What a read answered, copied out of the packed block.
struct ReadResult {
  // Starts as a failure, so a result that no read has filled cannot pass for success, which is 0.
  std::int32_t code = -1;
  std::int32_t id = 0;
  std::uint16_t index = 0;
  std::uint8_t attributes = 0;
  std::uint16_t category = 0;
  std::uint32_t size = 0;
  TPdbBytes bytes;
};

class HandheldSimulatorTest : public ::testing::Test {
 protected:
  // Declared before the simulator because members are built in order and destroyed in reverse: the
  // simulator needs the path when it is made, and writes a database left open back into the folder
  // when it ends.
  TempFolder folder_;
  THandheldSimulator handheld_{folder_.Path()};

  // Leaves the new database open and returns its handle, so the caller must close it before the
  // next create or open. The name may have at most 31 bytes.
  std::uint8_t Create(const std::string& name, std::uint32_t flags = 0) {
    TDbCreateInfo info{};
    info.Creator = PdbCode("KVRA");
    info.DbType = PdbCode("DATA");
    info.Version = 256;
    info.Flags = flags;
    // Copies no terminator; the zeroed block supplies it.
    std::memcpy(info.Name, name.data(), name.size());
    EXPECT_EQ(handheld_.SyncCreateDB(&info), 0) << name;
    // The unary plus makes a plain int of the field: no reference is bound to a packed member, and
    // a failure prints a number instead of a character.
    EXPECT_NE(+info.FileHandle, 0);
    return info.FileHandle;
  }

  // A refused open is recorded as a failure but does not stop the test; the handle returned is
  // then 0 unless the simulator set it. Tests that expect a refusal call SyncOpenDB directly.
  std::uint8_t Open(const std::string& name, std::uint8_t mode = eDbRead | eDbWrite) {
    std::uint8_t handle = 0;
    EXPECT_EQ(handheld_.SyncOpenDB(name.c_str(), 0, &handle, mode), 0) << name;
    return handle;
  }

  // The ID goes both ways: 0 asks for a new record and comes back as the ID it was given, any
  // other value names the record to replace. The code is returned unchecked, so that refusals can
  // be tested too.
  std::int32_t Write(std::uint8_t handle, std::int32_t& id, const TPdbBytes& bytes,
                     std::uint16_t category = 0, std::uint8_t attributes = 0) {
    TRawRecordInfo info{};
    // The block takes a pointer to changeable bytes, so a copy is handed over in place of the
    // const argument.
    TPdbBytes buffer = bytes;
    info.FileHandle = handle;
    info.RecordID = id;
    info.Attributes = attributes;
    info.CategoryID = category;
    info.RecordSize = static_cast<std::uint32_t>(buffer.size());
    // This field has 16 bits while RecordSize has 32: a record of more than 65535 bytes would get
    // a wrapped buffer size here.
    info.BufferSize = static_cast<std::uint16_t>(buffer.size());
    info.Buffer = buffer.data();
    const std::int32_t code = handheld_.SyncWriteRec(&info);
    id = info.RecordID;
    return code;
  }

  // Writes with ID 0, expects success and returns the ID that the simulator chose.
  std::int32_t Add(std::uint8_t handle, const TPdbBytes& bytes, std::uint16_t category = 0,
                   std::uint8_t attributes = 0) {
    std::int32_t id = 0;
    EXPECT_EQ(Write(handle, id, bytes, category, attributes), 0);
    return id;
  }

  // Only the handle and the ID are filled in. The code is returned, since many tests expect the
  // deletion to be refused.
  std::int32_t DeleteRecord(std::uint8_t handle, std::int32_t id) {
    TRawRecordInfo info{};
    info.FileHandle = handle;
    info.RecordID = id;
    return handheld_.SyncDeleteRec(&info);
  }

  std::uint16_t Count(std::uint8_t handle) {
    // A value that no test expects, so a count that was never filled in is not mistaken for 0.
    std::uint16_t count = 0xEEEE;
    EXPECT_EQ(handheld_.SyncGetDBRecordCount(handle, &count), 0);
    return count;
  }

  // A read into a 65000-byte buffer, as the tables make it.
  template <typename Read>
  ReadResult ReadWith(Read read, std::uint8_t handle, std::uint16_t indexOrCategory = 0,
                      std::int32_t id = 0, std::uint16_t bufferSize = SYNC_READ_BUFFER_SIZE) {
    ReadResult result;
    // The buffer has its full size even when a smaller bufferSize is announced, so bytes written
    // past the announced end land in memory the test owns and show up as a changed fill value.
    std::vector<std::uint8_t> buffer(SYNC_READ_BUFFER_SIZE, 0xEE);
    TRawRecordInfo info{};
    info.FileHandle = handle;
    // One argument fills both fields, because a reading is asked for either an index or a
    // category.
    info.RecordIndex = indexOrCategory;
    info.CategoryID = indexOrCategory;
    info.RecordID = id;
    info.BufferSize = bufferSize;
    info.Buffer = buffer.data();
    result.code = read(&info);
    result.id = info.RecordID;
    result.index = info.RecordIndex;
    result.attributes = info.Attributes;
    result.category = info.CategoryID;
    result.size = info.RecordSize;
    // A failed read may still report a size, such as 2 for a record that did not fit into 1 byte.
    // Counting 0 bytes as delivered then makes the loop below demand an untouched buffer.
    const std::size_t delivered = result.code == 0 ? result.size : 0;
    result.bytes.assign(buffer.data(), buffer.data() + delivered);
    // Nothing is written beyond the bytes delivered.
    for (std::size_t i = delivered; i < buffer.size(); ++i) {
      if (buffer[i] != 0xEE) {
        ADD_FAILURE() << "the read wrote beyond its record, at " << i;
        // One report is enough; an overrun of thousands of bytes would otherwise give a failure
        // for each.
        break;
      }
    }
    return result;
  }
  ReadResult ByIndex(std::uint8_t handle, std::uint16_t index) {
    return ReadWith([&](TRawRecordInfo* r) { return handheld_.SyncReadRecordByIndex(r); }, handle,
                    index);
  }
  ReadResult ById(std::uint8_t handle, std::int32_t id) {
    return ReadWith([&](TRawRecordInfo* r) { return handheld_.SyncReadRecordById(r); }, handle, 0,
                    id);
  }
  // Takes no index: the simulator keeps the position between calls, and the next-record readings
  // share it. Only SyncResetRecordIndex or a new open takes it back to the first record.
  ReadResult NextInCategory(std::uint8_t handle, std::uint16_t category) {
    return ReadWith([&](TRawRecordInfo* r) { return handheld_.SyncReadNextRecInCategory(r); },
                    handle, category);
  }
  ReadResult NextModified(std::uint8_t handle) {
    return ReadWith([&](TRawRecordInfo* r) { return handheld_.SyncReadNextModifiedRec(r); },
                    handle);
  }
  ReadResult NextModifiedInCategory(std::uint8_t handle, std::uint16_t category) {
    return ReadWith(
        [&](TRawRecordInfo* r) { return handheld_.SyncReadNextModifiedRecInCategory(r); }, handle,
        category);
  }

  // Parses the file as it is on disk now, apart from the simulator's own view. Tests that look for
  // changes call it after the close.
  TPdbDatabase FileOf(const std::string& name) {
    return ReadPdb(folder_.ReadBytes(DatabaseFileName(name)));
  }
  // Places a database without any operation. This is how tests get clean records, records marked
  // deleted and chosen seeds; it has to happen before the open that is to see it.
  void PutFile(const std::string& name, const TPdbDatabase& db) {
    folder_.Write(DatabaseFileName(name), WritePdb(db));
  }
};

// The fixed numbers are what later tests count from: modification number 4 becomes 5 after one
// session with changes and 6 after two, and seed 50 must survive a purge.
TPdbDatabase StoredDatabase(const std::string& name) {
  TPdbDatabase db;
  db.Name = name;
  db.Type = PdbCode("DATA");
  db.Creator = PdbCode("KVRA");
  // Far in the past, so a test can tell that a close after a change set a new date.
  db.ModificationDate = 100;
  db.ModificationNumber = 4;
  db.UniqueIDSeed = 50;
  return db;
}

}  // namespace

TEST_F(HandheldSimulatorTest, CreateWritesAnEmptyDatabaseAndLeavesItOpen) {
  // Taken before the create, so the creation date must fall from this value to 5 above it; the
  // margin allows for a slow run.
  const std::uint32_t before = PdbDateNow();
  const std::uint8_t handle = Create("DBConfKvrnd", 0x48);
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 1u);
  EXPECT_EQ(Count(handle), 0);

  const TPdbDatabase db = FileOf("DBConfKvrnd");
  EXPECT_EQ(db.Name, "DBConfKvrnd");
  EXPECT_EQ(db.Type, PdbCode("DATA"));
  EXPECT_EQ(db.Creator, PdbCode("KVRA"));
  EXPECT_EQ(db.Version, 256);
  EXPECT_EQ(db.Attributes, 0x48);
  EXPECT_TRUE(db.Records.empty());
  EXPECT_TRUE(db.AppInfo.empty());
  EXPECT_GE(db.CreationDate, before);
  EXPECT_LE(db.CreationDate, before + 5);
  EXPECT_EQ(db.ModificationDate, db.CreationDate);
  EXPECT_EQ(db.BackupDate, 0u);

  // A new database is open for writing; nothing changed, so the close leaves the file.
  TDbBlockInfo none{};
  // An empty block written where there is none, and a purge of no records: both succeed, which
  // shows that writing is allowed, and neither counts as a change.
  EXPECT_EQ(handheld_.SyncWriteDBAppInfoBlock(handle, &none), 0);
  EXPECT_EQ(handheld_.SyncPurgeAllRecs(handle), 0);
  // Read before the close, to compare the bytes after it.
  const TPdbBytes created = folder_.ReadBytes("DBConfKvrnd.pdb");
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 0u);
  EXPECT_EQ(folder_.ReadBytes("DBConfKvrnd.pdb"), created);
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"DBConfKvrnd.pdb"});
}

// Each refusal has a code of its own, and the folder listing after them shows that none left a
// file behind.
TEST_F(HandheldSimulatorTest, CreateRefusals) {
  const std::uint8_t taken = Create("Taken");
  TDbCreateInfo info{};
  std::memcpy(info.Name, "Other", 5);
  // The name is free; it is the open "Taken" that stands in the way.
  EXPECT_EQ(handheld_.SyncCreateDB(&info), kTooManyOpen);
  EXPECT_EQ(handheld_.SyncCloseDB(taken), 0);

  // Both names have five letters, so overwriting five bytes leaves the terminator in place and no
  // rest of "Other".
  std::memcpy(info.Name, "Taken", 5);
  EXPECT_EQ(handheld_.SyncCreateDB(&info), 16395);
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 0u);

  TDbCreateInfo unnamed{};
  EXPECT_EQ(handheld_.SyncCreateDB(&unnamed), SYNCERR_BAD_ARGUMENT);
  TDbCreateInfo unterminated{};
  // Fills the whole field, so no terminating zero is left and the name has no end.
  std::memset(unterminated.Name, 'n', sizeof unterminated.Name);
  EXPECT_EQ(handheld_.SyncCreateDB(&unterminated), SYNCERR_BAD_ARGUMENT);
  TDbCreateInfo resource{};
  std::memcpy(resource.Name, "Res", 3);
  resource.Flags = pdbAttrResource;
  EXPECT_EQ(handheld_.SyncCreateDB(&resource), SYNCERR_WRONG_DB_TYPE);
  TDbCreateInfo card{};
  std::memcpy(card.Name, "Card", 4);
  card.CardNumber = 1;
  EXPECT_EQ(handheld_.SyncCreateDB(&card), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncCreateDB(nullptr), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"Taken.pdb"});

  // A name of 31 characters is the longest.
  TDbCreateInfo longest{};
  // Leaves the last byte zero, so the name is still terminated.
  std::memset(longest.Name, 'L', 31);
  EXPECT_EQ(handheld_.SyncCreateDB(&longest), 0);
  EXPECT_EQ(FileOf(std::string(31, 'L')).Name, std::string(31, 'L'));
}

TEST_F(HandheldSimulatorTest, OneOpenDatabaseAtATime) {
  std::uint8_t handle = 0;
  EXPECT_EQ(handheld_.SyncOpenDB("Missing", 0, &handle, eDbRead), SYNCERR_NOT_FOUND);
  EXPECT_EQ(handle, 0);
  const std::uint8_t first = Create("A");
  // Closing is needed before the next create. The handles count up, so "B" gets first + 1, which
  // the close below relies on.
  EXPECT_EQ(handheld_.SyncCloseDB(first), 0);
  Create("B");
  EXPECT_EQ(handheld_.SyncCloseDB(first + 1), 0);

  const std::uint8_t a = Open("A");
  EXPECT_EQ(handheld_.SyncOpenDB("B", 0, &handle, eDbRead), kTooManyOpen);
  // The database that is already open is refused a second opening just as another one is.
  EXPECT_EQ(handheld_.SyncOpenDB("A", 0, &handle, eDbRead), kTooManyOpen);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 1u);
  EXPECT_EQ(handheld_.SyncCloseDB(a), 0);

  // Every open gets a handle of its own, never 0, also after 255 of them.
  std::uint8_t previous = a;
  // More rounds than an 8-bit handle has values, so the numbering must wrap around and step over 0
  // while still differing from the handle just closed.
  for (int i = 0; i < 300; ++i) {
    const std::uint8_t h = Open("B", eDbRead);
    // Stops at the first bad handle, rather than reporting up to 300 of them.
    ASSERT_NE(h, 0);
    ASSERT_NE(h, previous);
    ASSERT_EQ(handheld_.SyncCloseDB(h), 0);
    previous = h;
  }
}

TEST_F(HandheldSimulatorTest, BadHandlesAndArguments) {
  std::uint16_t count = 0;
  // While nothing is open the answer is SYNCERR_NONE_OPEN whatever the handle, 0 or 1. Once a
  // database is open, a wrong handle gets SYNCERR_BAD_ARGUMENT instead.
  EXPECT_EQ(handheld_.SyncCloseDB(1), SYNCERR_NONE_OPEN);
  EXPECT_EQ(handheld_.SyncGetDBRecordCount(0, &count), SYNCERR_NONE_OPEN);
  EXPECT_EQ(ByIndex(0, 0).code, SYNCERR_NONE_OPEN);

  const std::uint8_t handle = Create("Db");
  // The handle that the next open would get, so it belongs to no open database. The cast is needed
  // because the sum is an int.
  const auto stale = static_cast<std::uint8_t>(handle + 1);
  EXPECT_EQ(handheld_.SyncCloseDB(stale), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncCloseDB(0), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncGetDBRecordCount(stale, &count), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncResetRecordIndex(stale), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncPurgeAllRecs(stale), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncPurgeDeletedRecs(stale), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(ByIndex(stale, 0).code, SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(NextModified(stale).code, SYNCERR_BAD_ARGUMENT);
  std::int32_t id = 0;
  EXPECT_EQ(Write(stale, id, {1}), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(DeleteRecord(stale, 1), SYNCERR_BAD_ARGUMENT);
  TDbBlockInfo block{};
  EXPECT_EQ(handheld_.SyncReadDBAppInfoBlock(stale, &block), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncWriteDBAppInfoBlock(stale, &block), SYNCERR_BAD_ARGUMENT);

  // Null pointers, and sizes that do not fit their buffers.
  std::uint8_t h = 0;
  EXPECT_EQ(handheld_.SyncOpenDB(nullptr, 0, &h, eDbRead), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncOpenDB("Db", 0, nullptr, eDbRead), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncDeleteDB(nullptr, 0), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncGetDBRecordCount(handle, nullptr), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncReadRecordByIndex(nullptr), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncWriteRec(nullptr), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncReadDBAppInfoBlock(handle, nullptr), SYNCERR_BAD_PARAMETER);
  EXPECT_EQ(handheld_.SyncRegisterConduit(nullptr), SYNCERR_BAD_PARAMETER);
  TRawRecordInfo oversized{};
  std::uint8_t byte = 7;
  oversized.FileHandle = handle;
  // Claims 2 bytes of record in a buffer of 1.
  oversized.RecordSize = 2;
  oversized.BufferSize = 1;
  oversized.Buffer = &byte;
  EXPECT_EQ(handheld_.SyncWriteRec(&oversized), SYNCERR_BAD_PARAMETER);
  TRawRecordInfo unbuffered{};
  unbuffered.FileHandle = handle;
  // Claims 1 byte while the buffer pointer is still null.
  unbuffered.RecordSize = unbuffered.BufferSize = 1;
  EXPECT_EQ(handheld_.SyncWriteRec(&unbuffered), SYNCERR_BAD_PARAMETER);
  // None of the refused writes left a record behind.
  EXPECT_EQ(Count(handle), 0);
}

TEST_F(HandheldSimulatorTest, OpenArguments) {
  EXPECT_EQ(handheld_.SyncCloseDB(Create("Db")), 0);
  std::uint8_t handle = 0;
  // A card other than 0 has no databases, so an open answers not found, whereas a create with card
  // 1 is a bad argument.
  EXPECT_EQ(handheld_.SyncOpenDB("Db", 1, &handle, eDbRead), SYNCERR_NOT_FOUND);
  EXPECT_EQ(handheld_.SyncOpenDB("", 0, &handle, eDbRead), SYNCERR_NOT_FOUND);
  // At 40 characters the name is longer than any database can have. It is looked up in vain rather
  // than refused as an argument, and so is the empty name above.
  EXPECT_EQ(handheld_.SyncOpenDB(std::string(40, 'D').c_str(), 0, &handle, eDbRead),
            SYNCERR_NOT_FOUND);
  // Showing secret records is only an addition: without reading or writing the mode asks for no
  // access.
  EXPECT_EQ(handheld_.SyncOpenDB("Db", 0, &handle, eDbShowSecret), SYNCERR_BAD_ARGUMENT);
  // The refused opens left the caller's variable alone.
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(handheld_.SyncOpenDB("Db", 0, &handle, eDbRead | eDbShowSecret), 0);
  EXPECT_NE(handle, 0);
}

TEST_F(HandheldSimulatorTest, NewRecordsGetUniqueIDsFromTheSeed) {
  TPdbDatabase stored = StoredDatabase("Ids");
  // Two below the end of the 24-bit range, so the second new record already has to wrap around.
  stored.UniqueIDSeed = 0xFFFFFE;
  // IDs 1, 3 and 0xFFFFFF are taken. The first new record gets 0xFFFFFE; the second passes
  // 0xFFFFFF and 1 and gets 2; the third passes 3 and gets 4, which leaves the seed at 5.
  stored.Records = {{0, 0, 1, {}}, {0, 0, 0xFFFFFF, {}}, {0, 0, 3, {}}};
  PutFile("Ids", stored);

  const std::uint8_t handle = Open("Ids");
  // The seed's value, then past the 24 bits back to 1, passing over IDs in use.
  EXPECT_EQ(Add(handle, {1}), 0xFFFFFE);
  EXPECT_EQ(Add(handle, {2}), 2);
  EXPECT_EQ(Add(handle, {3}), 4);
  EXPECT_EQ(Count(handle), 6);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  const TPdbDatabase db = FileOf("Ids");
  EXPECT_EQ(db.UniqueIDSeed, 5u);
  ASSERT_EQ(db.Records.size(), 6u);
  // New records are appended, so the first of them follows the three stored ones at index 3.
  EXPECT_EQ(db.Records[3].ID, 0xFFFFFEu);
  EXPECT_EQ(db.Records[5].ID, 4u);

  // A seed of 0 hands out 1 first (here in use, so 2).
  stored.UniqueIDSeed = 0;
  PutFile("Ids", stored);
  const std::uint8_t again = Open("Ids");
  EXPECT_EQ(Add(again, {}), 2);
}

TEST_F(HandheldSimulatorTest, WriteStoresAttributesCategoryAndTheDirtyBit) {
  const std::uint8_t handle = Create("Rec");
  const std::int32_t plain = Add(handle, {'a', 0});
  // Only the low four bits of the category count, so 0x1F3 becomes 3. Of the attributes the secret
  // bit stays, the low bits 0x0F are dropped, and the dirty bit is added by the write itself.
  const std::int32_t secret = Add(handle, {'b', 0}, 0x1F3, pdbRecAttrSecret | 0x0F);
  const std::int32_t empty = Add(handle, {});
  EXPECT_EQ(plain, static_cast<std::int32_t>(kFirstRecordID));
  // IDs follow one another from kFirstRecordID in a new database.
  EXPECT_EQ(secret, plain + 1);

  ReadResult read = ByIndex(handle, 1);
  ASSERT_EQ(read.code, 0);
  EXPECT_EQ(read.id, secret);
  EXPECT_EQ(read.attributes, pdbRecAttrSecret | pdbRecAttrDirty);
  EXPECT_EQ(read.category, 3);
  EXPECT_EQ(read.size, 2u);
  EXPECT_EQ(read.bytes, (TPdbBytes{'b', 0}));
  EXPECT_EQ(ByIndex(handle, 2).size, 0u);

  // An existing ID is replaced in its place; an unknown one is refused.
  std::int32_t id = plain;
  EXPECT_EQ(Write(handle, id, {'c', 'c', 0}, 5), 0);
  EXPECT_EQ(id, plain);
  read = ByIndex(handle, 0);
  EXPECT_EQ(read.bytes, (TPdbBytes{'c', 'c', 0}));
  EXPECT_EQ(read.category, 5);
  EXPECT_EQ(Count(handle), 3);
  // The next ID not yet handed out, a negative one, and one that equals an existing ID in its low
  // 24 bits: cutting the last down to 24 bits would wrongly find the first record.
  for (std::int32_t unknown : {empty + 1, -1, 0x1000000 + plain}) {
    id = unknown;
    EXPECT_EQ(Write(handle, id, {'x'}), SYNCERR_NOT_FOUND) << unknown;
  }
  EXPECT_EQ(Count(handle), 3);

  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  const TPdbDatabase db = FileOf("Rec");
  ASSERT_EQ(db.Records.size(), 3u);
  EXPECT_EQ(db.Records[0], (TPdbRecord{pdbRecAttrDirty, 5, kFirstRecordID, {'c', 'c', 0}}));
  EXPECT_EQ(db.Records[1].Attributes, pdbRecAttrSecret | pdbRecAttrDirty);
  EXPECT_EQ(db.Records[1].Category, 3);
  // Four successful writes in one opening raise the number once, from 0 to 1, because it is the
  // close that counts.
  EXPECT_EQ(db.ModificationNumber, 1u);
  // Three records were created; the rewrite and the refused writes used up no ID.
  EXPECT_EQ(db.UniqueIDSeed, kFirstRecordID + 3);
}

TEST_F(HandheldSimulatorTest, ReadsByIndexAndById) {
  const std::uint8_t handle = Create("Read");
  const std::int32_t a = Add(handle, {'a'}, 1);
  const std::int32_t b = Add(handle, {'b', 'b'}, 2);
  EXPECT_EQ(ByIndex(handle, 1).id, b);
  // One past the last of two records; 65535 is the largest index that the field can hold.
  EXPECT_EQ(ByIndex(handle, 2).code, SYNCERR_NOT_FOUND);
  EXPECT_EQ(ByIndex(handle, 65535).code, SYNCERR_NOT_FOUND);

  const ReadResult read = ById(handle, b);
  ASSERT_EQ(read.code, 0);
  // A read by ID also tells where the record stands.
  EXPECT_EQ(read.index, 1);
  EXPECT_EQ(read.category, 2);
  EXPECT_EQ(read.bytes, (TPdbBytes{'b', 'b'}));
  EXPECT_EQ(ById(handle, a).index, 0);
  EXPECT_EQ(ById(handle, b + 1).code, SYNCERR_NOT_FOUND);
  // For a write 0 means a new record, but for a read it is no record's ID.
  EXPECT_EQ(ById(handle, 0).code, SYNCERR_NOT_FOUND);

  // A record larger than the buffer is a Palm error; nothing is copied.
  const ReadResult small = ReadWith(
      [&](TRawRecordInfo* r) { return handheld_.SyncReadRecordByIndex(r); }, handle, 1, 0, 1);
  EXPECT_EQ(small.code, SYNCERR_BUFFER_TOO_SMALL);
  // The full size is reported even so, and tells the caller how large a buffer it needs.
  EXPECT_EQ(small.size, 2u);
}

TEST_F(HandheldSimulatorTest, DeleteMovesTheLaterRecordsDown) {
  const std::uint8_t handle = Create("Del");
  std::vector<std::int32_t> ids;
  // The byte in each record is its first index, so after a deletion the contents tell which record
  // moved where.
  for (std::uint8_t i = 0; i < 4; ++i) ids.push_back(Add(handle, {i}));
  EXPECT_EQ(DeleteRecord(handle, ids[1]), 0);
  EXPECT_EQ(Count(handle), 3);
  // With record 1 gone, the record that stood at index 2 is at 1, and its byte is still 2.
  EXPECT_EQ(ByIndex(handle, 1).id, ids[2]);
  EXPECT_EQ(ByIndex(handle, 1).bytes, TPdbBytes{2});
  EXPECT_EQ(DeleteRecord(handle, ids[1]), SYNCERR_NOT_FOUND);
  EXPECT_EQ(DeleteRecord(handle, 0), SYNCERR_NOT_FOUND);

  // Deleting at the same index until nothing is left, as the tables empty a database.
  while (ByIndex(handle, 0).code == 0) {
    // Index 0 names another record after each deletion, so the loop ends once the read finds none.
    // The assertion keeps a refused deletion from looping forever.
    ASSERT_EQ(DeleteRecord(handle, ByIndex(handle, 0).id), 0);
  }
  EXPECT_EQ(Count(handle), 0);
  // A deleted ID is not handed out again while the seed goes on.
  EXPECT_EQ(Add(handle, {9}), ids[3] + 1);
}

TEST_F(HandheldSimulatorTest, NextRecordReadingsKeepTheirPosition) {
  const std::uint8_t handle = Create("Next");
  const std::int32_t r0 = Add(handle, {0}, 1);
  const std::int32_t r1 = Add(handle, {1}, 2);
  const std::int32_t r2 = Add(handle, {2}, 1);
  const std::int32_t r3 = Add(handle, {3}, 1);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  // Records 1 and 3 are clean in the file, 0 and 2 dirty.
  TPdbDatabase db = FileOf("Next");
  // The operations mark what they write as dirty, so clean records have to be made in the closed
  // file.
  db.Records[1].Attributes = 0;
  db.Records[3].Attributes = 0;
  PutFile("Next", db);

  const std::uint8_t h = Open("Next");
  EXPECT_EQ(NextInCategory(h, 1).id, r0);
  ReadResult read = NextInCategory(h, 1);
  EXPECT_EQ(read.id, r2);
  // Record 1 is of category 2 and was passed over, but the index still counts it.
  EXPECT_EQ(read.index, 2);
  // The position is shared by the readings: the modified reading goes on after record 2.
  EXPECT_EQ(NextModified(h).code, SYNCERR_NOT_FOUND);
  // Record 3 is of category 1 and has not been returned, yet it is not found: the modified reading
  // went past it because it is clean, and so left the shared position at the end.
  EXPECT_EQ(NextInCategory(h, 1).code, SYNCERR_NOT_FOUND);

  EXPECT_EQ(handheld_.SyncResetRecordIndex(h), 0);
  EXPECT_EQ(NextModified(h).id, r0);
  EXPECT_EQ(NextModified(h).id, r2);
  EXPECT_EQ(NextModified(h).code, SYNCERR_NOT_FOUND);
  EXPECT_EQ(handheld_.SyncResetRecordIndex(h), 0);
  // Record 1 is the only one of category 2, and it is clean.
  EXPECT_EQ(NextModifiedInCategory(h, 2).code, SYNCERR_NOT_FOUND);
  EXPECT_EQ(handheld_.SyncResetRecordIndex(h), 0);
  EXPECT_EQ(NextInCategory(h, 2).id, r1);
  EXPECT_EQ(NextInCategory(h, 7).code, SYNCERR_NOT_FOUND);

  // A record deleted behind the position moves it down with the records, so nothing is skipped.
  EXPECT_EQ(handheld_.SyncResetRecordIndex(h), 0);
  EXPECT_EQ(NextInCategory(h, 1).id, r0);
  // After r0 the position is 1. Deleting r0 takes it to 0, where r1 now stands, and the next
  // reading finds r2 at index 1 and moves to 2. Deleting r2 takes it back to 1, just where r3 has
  // moved.
  EXPECT_EQ(DeleteRecord(h, r0), 0);
  EXPECT_EQ(NextInCategory(h, 1).id, r2);
  EXPECT_EQ(DeleteRecord(h, r2), 0);
  EXPECT_EQ(NextInCategory(h, 1).id, r3);
  // A record that does not fit the buffer is not passed over.
  EXPECT_EQ(handheld_.SyncResetRecordIndex(h), 0);
  const ReadResult small = ReadWith(
      [&](TRawRecordInfo* r) { return handheld_.SyncReadNextRecInCategory(r); }, h, 2, 0, 0);
  // The buffer is announced as 0 bytes and r1 has one. The same reading with a full buffer then
  // still finds r1.
  EXPECT_EQ(small.code, SYNCERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(NextInCategory(h, 2).id, r1);

  // Opening starts the readings again at the first record; a record written now is dirty.
  std::int32_t id = r1;
  // r1 was clean until this write, which is why the modified reading finds it after the reopening.
  EXPECT_EQ(Write(h, id, {5}, 2), 0);
  EXPECT_EQ(handheld_.SyncCloseDB(h), 0);
  const std::uint8_t again = Open("Next");
  EXPECT_EQ(NextModifiedInCategory(again, 2).id, r1);
}

// A database of some megabytes (so that its file is read in several pieces, and its written
// records fill several blocks of memory) changed at random, as a model says: every record keeps
// its place, ID, category and bytes through writes, rewrites, deletes anywhere and reopening,
// and the file written back holds what the model holds.
TEST_F(HandheldSimulatorTest, LargeDatabasesKeepEveryRecordThroughChangesAndReopening) {
  // What the simulator must hold for one record; its place in the vector is the record's index in
  // the database.
  struct ModelRecord {
    std::int32_t id;
    std::uint16_t category;
    TPdbBytes bytes;
  };
  std::vector<ModelRecord> model;
  // A fixed seed gives the same changes on every run, so a failure can be repeated.
  std::mt19937 random(20061227);
  // Makes between 0 and most bytes, so empty records occur as well.
  auto bytes = [&](std::size_t most) {
    TPdbBytes made(random() % (most + 1));
    for (std::uint8_t& b : made) b = static_cast<std::uint8_t>(random());
    return made;
  };
  // Compares the whole database with the model through the operations. A failed assertion in here
  // leaves only this lambda, not the test.
  auto check = [&](std::uint8_t handle) {
    ASSERT_EQ(Count(handle), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
      // The cast loses nothing: 1500 records and at most one more in each of 4 x 700 steps make no
      // more than 4300.
      const ReadResult read = ByIndex(handle, static_cast<std::uint16_t>(i));
      ASSERT_EQ(read.code, 0) << i;
      ASSERT_EQ(read.id, model[i].id) << i;
      ASSERT_EQ(read.category, model[i].category) << i;
      ASSERT_EQ(read.bytes, model[i].bytes) << i;
    }
  };

  std::uint8_t handle = Create("Model");
  // Records of 0 to 3000 bytes average about 1500, so 1500 of them come to a little over 2 million
  // bytes.
  for (int i = 0; i < 1500; ++i) {
    ModelRecord record{0, static_cast<std::uint16_t>(random() % 16), bytes(3000)};
    // The ID must be stored before the record is moved into the model, since later steps address
    // records by it.
    record.id = Add(handle, record.bytes, record.category);
    model.push_back(std::move(record));
  }
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  for (int round = 0; round < 4; ++round) {
    handle = Open("Model");
    for (int step = 0; step < 700; ++step) {
      // An empty model must not reach the remainder, which would divide by zero; the cases that
      // use the index check for emptiness again.
      const std::size_t at = model.empty() ? 0 : random() % model.size();
      switch (random() % 4) {
        case 0: {  // a new record at the end
          ModelRecord record{0, static_cast<std::uint16_t>(random() % 16), bytes(3000)};
          record.id = Add(handle, record.bytes, record.category);
          model.push_back(std::move(record));
          break;
        }
        case 1:  // a record rewritten in its place
          if (!model.empty()) {
            model[at].bytes = bytes(3000);
            ASSERT_EQ(Write(handle, model[at].id, model[at].bytes, model[at].category), 0);
          }
          break;
        case 2:  // a record deleted at the front, at the end or anywhere
          if (!model.empty()) {
            // The step number chooses the place: step 6 deletes the first record, step 7 the last
            // and step 8 the random one.
            const std::size_t victim = step % 3 == 0 ? 0 : step % 3 == 1 ? model.size() - 1 : at;
            ASSERT_EQ(DeleteRecord(handle, model[victim].id), 0);
            // Moves the later entries down by one, as the deletion does in the database, so
            // indexes keep matching.
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(victim));
          }
          break;
        default:  // one record rewritten over and over leaves written bytes unused
          if (!model.empty()) {
            // Only the last of the 20 versions counts; the bytes of the others must not turn up in
            // reads or in the file.
            for (int again = 0; again < 20; ++again) {
              model[at].bytes = bytes(4000);
              ASSERT_EQ(Write(handle, model[at].id, model[at].bytes, model[at].category), 0);
            }
          }
          break;
      }
    }
    // Checked before the close, while the changes of this round are still pending; the file is
    // compared after it.
    check(handle);
    EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
    const TPdbDatabase file = FileOf("Model");
    ASSERT_EQ(file.Records.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(file.Records[i].ID, static_cast<std::uint32_t>(model[i].id)) << i;
      ASSERT_EQ(file.Records[i].Bytes, model[i].bytes) << i;
    }
  }
  // The last look goes through a read-only opening, so everything checked comes from what the last
  // round wrote back.
  handle = Open("Model", eDbRead);
  check(handle);
}

// The records' bytes are read from the file as they are asked for: a file that no longer holds
// them answers that read with a Palm error, and nothing else breaks.
TEST_F(HandheldSimulatorTest, AFileCutShortWhileOpenFailsTheReadOfWhatItLost) {
  TPdbDatabase stored = StoredDatabase("Cut");
  for (std::uint32_t id = 1; id <= 3; ++id) {
    stored.Records.push_back({0, 0, id, TPdbBytes(100, static_cast<std::uint8_t>(id))});
  }
  PutFile("Cut", stored);
  const TPdbBytes file = folder_.ReadBytes("Cut.pdb");
  const std::uint8_t handle = Open("Cut");
  // Shortened only after the open, which has therefore seen a whole file and its complete record
  // list.
  folder_.Write("Cut.pdb", TPdbBytes(file.begin(), file.end() - 150));
  EXPECT_EQ(ByIndex(handle, 0).code, SYNCERR_HANDHELD_SYSTEM);
  // The count comes from the opening and does not depend on what the file still holds. With no
  // change to write back, the close succeeds too.
  EXPECT_EQ(Count(handle), 3);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 0u);
}

TEST_F(HandheldSimulatorTest, ReadOnlyOpeningsRefuseWrites) {
  TPdbDatabase stored = StoredDatabase("Ro");
  stored.Records = {{pdbRecAttrDelete, 0, 7, {1}}};
  stored.AppInfo = {1, 2};
  PutFile("Ro", stored);
  const TPdbBytes file = folder_.ReadBytes("Ro.pdb");

  // Takes over an open handle, tries every kind of write on it and closes it, so the calls below
  // can follow one another directly.
  auto refusesEveryWrite = [&](std::uint8_t handle) {
    std::int32_t id = 0;
    EXPECT_EQ(Write(handle, id, {1}), SYNCERR_READ_ONLY);
    // 7 is the ID of the stored record, so a rewrite is refused as well as the new record before
    // it.
    id = 7;
    EXPECT_EQ(Write(handle, id, {1}), SYNCERR_READ_ONLY);
    EXPECT_EQ(DeleteRecord(handle, 7), SYNCERR_READ_ONLY);
    EXPECT_EQ(handheld_.SyncPurgeAllRecs(handle), SYNCERR_READ_ONLY);
    EXPECT_EQ(handheld_.SyncPurgeDeletedRecs(handle), SYNCERR_READ_ONLY);
    std::uint8_t bytes[1] = {9};
    TDbBlockInfo block{};
    block.BufferSize = block.BytesRead = 1;
    block.Buffer = bytes;
    EXPECT_EQ(handheld_.SyncWriteDBAppInfoBlock(handle, &block), SYNCERR_READ_ONLY);
    // Reading is allowed.
    EXPECT_EQ(ByIndex(handle, 0).code, 0);
    EXPECT_EQ(Count(handle), 1);
    EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  };
  refusesEveryWrite(Open("Ro", eDbRead));
  refusesEveryWrite(Open("Ro", eDbRead | eDbShowSecret));
  // Marks the database itself as read-only. The open below asks for writing and still succeeds;
  // only the writes are refused.
  stored.Attributes = pdbAttrReadOnly;
  PutFile("Ro", stored);
  const TPdbBytes markedFile = folder_.ReadBytes("Ro.pdb");
  refusesEveryWrite(Open("Ro"));
  EXPECT_EQ(folder_.ReadBytes("Ro.pdb"), markedFile);
  // Makes sure that the mark really changed the file, so the last round did not just repeat the
  // earlier ones.
  EXPECT_NE(file, markedFile);
}

TEST_F(HandheldSimulatorTest, PurgesAllOrTheDeletedRecords) {
  TPdbDatabase stored = StoredDatabase("Purge");
  // Records 1 and 3 carry the delete bit, one of them along with the dirty bit. Record 2 is clean
  // and record 4 dirty, and both must stay, in their order.
  stored.Records = {{pdbRecAttrDelete, 0, 1, {1}},
                    {0, 2, 2, {2}},
                    {pdbRecAttrDelete | pdbRecAttrDirty, 8, 3, {3}},
                    {pdbRecAttrDirty, 1, 4, {4}}};
  PutFile("Purge", stored);
  std::uint8_t handle = Open("Purge");
  EXPECT_EQ(handheld_.SyncPurgeDeletedRecs(handle), 0);
  EXPECT_EQ(Count(handle), 2);
  EXPECT_EQ(ByIndex(handle, 0).id, 2);
  EXPECT_EQ(ByIndex(handle, 1).id, 4);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(FileOf("Purge").Records.size(), 2u);

  handle = Open("Purge");
  EXPECT_EQ(handheld_.SyncPurgeAllRecs(handle), 0);
  EXPECT_EQ(Count(handle), 0);
  EXPECT_EQ(NextModified(handle).code, SYNCERR_NOT_FOUND);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  const TPdbDatabase db = FileOf("Purge");
  EXPECT_TRUE(db.Records.empty());
  // Purging gives no IDs back: the seed stays where it was.
  EXPECT_EQ(db.UniqueIDSeed, 50u);
  // From 4 to 5 with the first purge's close and to 6 with the second's.
  EXPECT_EQ(db.ModificationNumber, 6u);
}

TEST_F(HandheldSimulatorTest, AppInfoBlock) {
  const std::uint8_t handle = Create("App");
  std::vector<std::uint8_t> buffer(SYNC_READ_BUFFER_SIZE, 0xEE);
  TDbBlockInfo read{};
  read.BufferSize = SYNC_READ_BUFFER_SIZE;
  // A leftover value, to show that a read that finds no block sets the length to 0.
  read.BytesRead = 77;
  read.Buffer = buffer.data();
  EXPECT_EQ(handheld_.SyncReadDBAppInfoBlock(handle, &read), SYNCERR_NOT_FOUND);
  EXPECT_EQ(+read.BytesRead, 0);

  std::uint8_t bytes[3] = {'c', 'f', 'g'};
  TDbBlockInfo write{};
  // The length is set in both fields, as the other tests do when they write a block.
  write.BufferSize = write.BytesRead = 3;
  write.Buffer = bytes;
  EXPECT_EQ(handheld_.SyncWriteDBAppInfoBlock(handle, &write), 0);
  EXPECT_EQ(handheld_.SyncReadDBAppInfoBlock(handle, &read), 0);
  EXPECT_EQ(+read.BytesRead, 3);
  // Compares one byte more than the block has: the fill value there shows that the read stopped
  // after three.
  EXPECT_EQ(TPdbBytes(buffer.begin(), buffer.begin() + 4), (TPdbBytes{'c', 'f', 'g', 0xEE}));
  // One byte too small for the block; the length then answers 0 rather than the size needed.
  read.BufferSize = 2;
  EXPECT_EQ(handheld_.SyncReadDBAppInfoBlock(handle, &read), SYNCERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(+read.BytesRead, 0);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(FileOf("App").AppInfo, (TPdbBytes{'c', 'f', 'g'}));

  // Writing the block it holds changes nothing: the file stays as it is.
  const TPdbBytes file = folder_.ReadBytes("App.pdb");
  const std::uint8_t again = Open("App");
  // The block still points at the same three bytes.
  EXPECT_EQ(handheld_.SyncWriteDBAppInfoBlock(again, &write), 0);
  EXPECT_EQ(handheld_.SyncCloseDB(again), 0);
  EXPECT_EQ(folder_.ReadBytes("App.pdb"), file);

  // An empty block leaves the database without one.
  const std::uint8_t third = Open("App");
  write.BufferSize = write.BytesRead = 0;
  // A null buffer is accepted because the length is 0.
  write.Buffer = nullptr;
  EXPECT_EQ(handheld_.SyncWriteDBAppInfoBlock(third, &write), 0);
  EXPECT_EQ(handheld_.SyncCloseDB(third), 0);
  EXPECT_TRUE(FileOf("App").AppInfo.empty());
}

TEST_F(HandheldSimulatorTest, CloseWritesBackOnlyWhatChanged) {
  PutFile("Keep", StoredDatabase("Keep"));
  const TPdbBytes file = folder_.ReadBytes("Keep.pdb");

  // Reads, counts, resets and a purge of nothing leave the file byte for byte.
  std::uint8_t handle = Open("Keep");
  EXPECT_EQ(Count(handle), 0);
  EXPECT_EQ(ByIndex(handle, 0).code, SYNCERR_NOT_FOUND);
  // There are no records to purge, so this counts as no change and the close leaves the file
  // alone.
  EXPECT_EQ(handheld_.SyncPurgeAllRecs(handle), 0);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(folder_.ReadBytes("Keep.pdb"), file);

  const std::uint32_t before = PdbDateNow();
  handle = Open("Keep");
  Add(handle, {1});
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  const TPdbDatabase db = FileOf("Keep");
  // One more than the stored 4.
  EXPECT_EQ(db.ModificationNumber, 5u);
  EXPECT_GE(db.ModificationDate, before);
  EXPECT_EQ(db.Records.size(), 1u);
  // The temporary file used for writing back is gone after the close.
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"Keep.pdb"});
}

TEST_F(HandheldSimulatorTest, AFailedWriteBackLeavesTheOldFile) {
  PutFile("Safe", StoredDatabase("Safe"));
  const TPdbBytes file = folder_.ReadBytes("Safe.pdb");
  const std::uint8_t handle = Open("Safe");
  // Without a change the close would have nothing to write and could not fail.
  Add(handle, {1});
  // The temporary file cannot be made: a folder stands in its place.
  std::filesystem::create_directory(folder_.File("Safe.pdb.tmp"));
  EXPECT_EQ(handheld_.SyncCloseDB(handle), SYNCERR_HANDHELD_SYSTEM);
  // The database counts as closed although its close failed, so the record just added is lost and
  // only the old file remains.
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 0u);
  EXPECT_EQ(folder_.ReadBytes("Safe.pdb"), file);
}

TEST_F(HandheldSimulatorTest, DeleteDatabase) {
  const std::uint8_t handle = Create("Gone");
  // Refused while it is open; the same call succeeds after the close.
  EXPECT_EQ(handheld_.SyncDeleteDB("Gone", 0), SYNCERR_ALREADY_OPEN);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(handheld_.SyncDeleteDB("Gone", 1), SYNCERR_NOT_FOUND);
  EXPECT_EQ(handheld_.SyncDeleteDB("Gone", 0), 0);
  EXPECT_TRUE(folder_.FileNames().empty());
  EXPECT_EQ(handheld_.SyncDeleteDB("Gone", 0), SYNCERR_NOT_FOUND);

  folder_.Write("Junk.pdb", {1, 2, 3});
  // A file that cannot be read as a database is not deleted either, and keeps its bytes.
  EXPECT_EQ(handheld_.SyncDeleteDB("Junk", 0), SYNCERR_OPEN_FAILED);
  EXPECT_EQ(folder_.ReadBytes("Junk.pdb"), (TPdbBytes{1, 2, 3}));
}

TEST_F(HandheldSimulatorTest, NamesNeverLeaveTheFolder) {
  // A database name and the file name that must result from it.
  struct Case {
    std::string name;
    std::string file;
  };
  for (const Case& c : {
           // Characters that could form a path or that file names may not hold become % and two
           // hex digits, and % itself becomes %25, so no plain name looks like an escaped one.
           // Windows device names, also with an extension, get their first letter escaped: CON
           // becomes %43ON. CONSOLE and COM10 are no device names and stay.
           Case{"DBConfKvrnd", "DBConfKvrnd.pdb"},
           Case{"a/b", "a%2Fb.pdb"},
           Case{"..", "...pdb"},
           Case{"../../x", "..%2F..%2Fx.pdb"},
           Case{"C:\\x", "C%3A%5Cx.pdb"},
           Case{"Notícias 100%", "Not%EDcias 100%25.pdb"},
           Case{"<>\"|?*\x7F\x01", "%3C%3E%22%7C%3F%2A%7F%01.pdb"},
           Case{"CON", "%43ON.pdb"},
           Case{"nul.txt", "%6Eul.txt.pdb"},
           Case{"Com7", "%43om7.pdb"},
           Case{"LPT0", "%4CPT0.pdb"},
           Case{"Aux  .x", "%41ux  .x.pdb"},
           Case{"CONSOLE", "CONSOLE.pdb"},
           Case{"COM10", "COM10.pdb"},
       }) {
    EXPECT_EQ(DatabaseFileName(c.name), c.file) << c.name;
    const std::uint8_t handle = Create(c.name);
    const std::int32_t id = Add(handle, {'n'});
    EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
    // Exactly one file, directly in the folder. This holds for each case because the loop deletes
    // the database at its end.
    EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{c.file}) << c.name;
    // The header keeps the name as given; only the file name is escaped.
    EXPECT_EQ(FileOf(c.name).Name, c.name);
    const std::uint8_t opened = Open(c.name);
    EXPECT_EQ(ById(opened, id).code, 0);
    EXPECT_EQ(handheld_.SyncCloseDB(opened), 0);
    EXPECT_EQ(handheld_.SyncDeleteDB(c.name.c_str(), 0), 0);
  }
  EXPECT_TRUE(folder_.FileNames().empty());
}

TEST_F(HandheldSimulatorTest, FilesThatAreNoDatabasesStayUntouched) {
  folder_.Write("Text.pdb", {'h', 'e', 'l', 'l', 'o'});
  std::filesystem::create_directory(folder_.File("Dir.pdb"));
  TPdbBytes resource = WritePdb(StoredDatabase("Res"));
  // Byte 33 is the low byte of the attributes, which follow the 32-byte name in the header.
  // Setting it turns a valid file into a resource database.
  resource[33] = pdbAttrResource;
  folder_.Write("Res.pdb", resource);

  std::uint8_t handle = 0;
  EXPECT_EQ(handheld_.SyncOpenDB("Text", 0, &handle, eDbRead | eDbWrite), SYNCERR_OPEN_FAILED);
  EXPECT_EQ(handheld_.SyncOpenDB("Dir", 0, &handle, eDbRead), SYNCERR_OPEN_FAILED);
  EXPECT_EQ(handheld_.SyncOpenDB("Res", 0, &handle, eDbRead), SYNCERR_WRONG_DB_TYPE);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 0u);
  TDbCreateInfo info{};
  std::memcpy(info.Name, "Text", 4);
  // Any file under the name blocks the create, even one that is no database, so it is not
  // overwritten.
  EXPECT_EQ(handheld_.SyncCreateDB(&info), 16395);
  EXPECT_EQ(folder_.ReadBytes("Text.pdb"), (TPdbBytes{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(folder_.ReadBytes("Res.pdb"), resource);
}

// Truncations and bit flips of a valid file: every open answers 0 or a Palm error, nothing
// crashes, and the file keeps its bytes whatever the open answered.
TEST_F(HandheldSimulatorTest, DamagedFilesNeverCrashAndNeverChange) {
  TPdbDatabase stored = StoredDatabase("Fuzz");
  stored.AppInfo = {1, 2, 3, 4};
  // A dirty, an empty and a deleted record, so that the damage meets different kinds of entries.
  stored.Records = {
      {pdbRecAttrDirty, 1, 10, {'a', 0}}, {0, 2, 11, {}}, {pdbRecAttrDelete, 0, 12, {'c'}}};
  const TPdbBytes good = WritePdb(stored);

  std::size_t opened = 0;
  // Puts the bytes in place as the file, opens it and, if that works, reads everything. Nothing is
  // changed through the handle, so the file must be the same after the close even though it was
  // open for writing.
  auto attempt = [&](const TPdbBytes& bytes) {
    folder_.Write("Fuzz.pdb", bytes);
    std::uint8_t handle = 0;
    const std::int32_t code = handheld_.SyncOpenDB("Fuzz", 0, &handle, eDbRead | eDbWrite);
    if (code == 0) {
      ++opened;
      // Whatever was read can be walked through.
      std::uint16_t count = 0;
      EXPECT_EQ(handheld_.SyncGetDBRecordCount(handle, &count), 0);
      for (std::uint16_t i = 0; i < count; ++i) EXPECT_EQ(ByIndex(handle, i).code, 0);
      // Ends because each successful reading moves the position on, until no modified record is
      // left.
      while (NextModified(handle).code == 0) {
      }
      EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
    } else {
      EXPECT_TRUE(code == SYNCERR_OPEN_FAILED || code == SYNCERR_WRONG_DB_TYPE) << code;
    }
    ASSERT_EQ(handheld_.OpenDatabaseCount(), 0u);
    ASSERT_EQ(folder_.ReadBytes("Fuzz.pdb"), bytes);
  };
  // Runs from the empty file up to and including the whole one.
  for (std::size_t size = 0; size <= good.size(); ++size) {
    attempt(TPdbBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
  }
  // Every bit of the header and the record list; one bit of each byte after them.
  const std::size_t listEnd = pdbHeaderSize + stored.Records.size() * pdbRecordEntrySize;
  for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
    // Bits are numbered through the whole file. After the list, byte n is tried only with bit n %
    // 8: for byte 105 that is bit 1, number 841. The flipped bit so wanders from byte to byte
    // while the run stays short.
    if (bit / 8 >= listEnd && bit % 8 != (bit / 8) % 8) continue;
    TPdbBytes bad = good;
    bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    attempt(bad);
  }
  // The untruncated file is among the attempts, so at least that one opens; without this check the
  // test could pass with every open refused.
  EXPECT_GT(opened, 0u);
}

TEST_F(HandheldSimulatorTest, ConduitRegistration) {
  std::uint32_t conduit = 0;
  EXPECT_EQ(handheld_.SyncUnRegisterConduit(1), SYNCERR_BAD_ARGUMENT);
  EXPECT_EQ(handheld_.SyncRegisterConduit(&conduit), 0);
  EXPECT_NE(conduit, 0u);
  EXPECT_TRUE(handheld_.ConduitRegistered());
  std::uint32_t second = 0;
  // One registration at a time, even for a second variable.
  EXPECT_EQ(handheld_.SyncRegisterConduit(&second), SYNCERR_BAD_ARGUMENT);
  // A wrong number is refused and leaves the registration standing.
  EXPECT_EQ(handheld_.SyncUnRegisterConduit(conduit + 1), SYNCERR_BAD_ARGUMENT);
  EXPECT_TRUE(handheld_.ConduitRegistered());
  EXPECT_EQ(handheld_.SyncYieldCycles(1), 0);
  EXPECT_EQ(handheld_.SyncUnRegisterConduit(conduit), 0);
  EXPECT_FALSE(handheld_.ConduitRegistered());
  // The number is used up by the first unregistering.
  EXPECT_EQ(handheld_.SyncUnRegisterConduit(conduit), SYNCERR_BAD_ARGUMENT);
  // Database operations need no registration (the tables are tested without one).
  Create("Unregistered");
}

TEST_F(HandheldSimulatorTest, CallLogAndInjectedFailures) {
  const std::uint8_t handle = Create("Log");
  Add(handle, {1});
  EXPECT_EQ(Count(handle), 1);
  // The log holds the operations' names in the order of the calls.
  EXPECT_EQ(handheld_.CallLog(),
            (std::vector<std::string>{"SyncCreateDB", "SyncWriteRec", "SyncGetDBRecordCount"}));
  EXPECT_EQ(handheld_.CallCount(), 3u);

  std::vector<std::string> asked;
  // The hook is asked before each operation runs; a code other than 0 is answered in its place and
  // the operation does nothing. It holds a reference to the local list, so it is taken out again
  // before the test ends.
  handheld_.SetFailure([&](const char* operation, std::size_t callNumber) -> std::int32_t {
    asked.push_back(std::string(operation) + " " + std::to_string(callNumber));
    return callNumber == 5 || callNumber == 6 ? -7 : 0;
  });
  std::int32_t id = 0;
  EXPECT_EQ(Count(handle), 1);            // 4
  EXPECT_EQ(Write(handle, id, {2}), -7);  // 5: nothing is written
  EXPECT_EQ(id, 0);
  EXPECT_EQ(handheld_.SyncCloseDB(handle), -7);  // 6: the database stays open
  EXPECT_EQ(handheld_.OpenDatabaseCount(), 1u);
  EXPECT_EQ(Count(handle), 1);  // 7
  // The numbering goes on from the three calls made before the hook was set, and failed calls
  // count too.
  EXPECT_EQ(asked, (std::vector<std::string>{"SyncGetDBRecordCount 4", "SyncWriteRec 5",
                                             "SyncCloseDB 6", "SyncGetDBRecordCount 7"}));
  EXPECT_EQ(handheld_.CallCount(), 7u);
  // Index 5 is the sixth call: operations that were made to fail are logged as well.
  EXPECT_EQ(handheld_.CallLog()[5], "SyncCloseDB");

  handheld_.SetFailure(nullptr);
  // Without this the log would still start with the seven earlier calls.
  handheld_.ClearCallLog();
  EXPECT_EQ(handheld_.SyncCloseDB(handle), 0);
  EXPECT_EQ(handheld_.CallLog(), std::vector<std::string>{"SyncCloseDB"});
  // Only the record from before the hook; the write that was made to fail left nothing behind.
  EXPECT_EQ(FileOf("Log").Records.size(), 1u);
}

TEST(HandheldSimulator, EndingWithAnOpenDatabaseWritesItBack) {
  // Outside the inner block, so the folder is still there to be read after the simulator has
  // ended.
  TempFolder folder;
  {
    THandheldSimulator handheld(folder.Path());
    TDbCreateInfo info{};
    std::memcpy(info.Name, "Left", 4);
    ASSERT_EQ(handheld.SyncCreateDB(&info), 0);
    std::uint8_t byte = 'x';
    TRawRecordInfo record{};
    record.FileHandle = info.FileHandle;
    record.RecordSize = record.BufferSize = 1;
    record.Buffer = &byte;
    // There is no close after this write: the end of the block has to do it.
    ASSERT_EQ(handheld.SyncWriteRec(&record), 0);
  }
  EXPECT_EQ(ReadPdb(folder.ReadBytes("Left.pdb")).Records.size(), 1u);
}

TEST(SimulatedSyncManager, PointsTheProcedureVariablesAtTheSimulator) {
  TempFolder folder;
  // Remembered to check at the end that the variable points again where it did before.
  const TSyncOpenDB before = SyncOpenDB.Get();
  {
    // From here on the plain Sync calls go to this object's simulator.
    TSimulatedSyncManager outer(folder.Path());
    std::uint32_t conduit = 0;
    EXPECT_EQ(SyncRegisterConduit(&conduit), 0);
    TDbCreateInfo info{};
    std::memcpy(info.Name, "Through", 7);
    ASSERT_EQ(SyncCreateDB(&info), 0);
    std::uint8_t bytes[2] = {'o', 0};
    TRawRecordInfo record{};
    record.FileHandle = info.FileHandle;
    record.RecordSize = record.BufferSize = 2;
    record.Buffer = bytes;
    EXPECT_EQ(SyncWriteRec(&record), 0);
    std::uint16_t count = 0;
    EXPECT_EQ(SyncGetDBRecordCount(info.FileHandle, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(SyncCloseDB(info.FileHandle), 0);
    EXPECT_EQ(outer.Handheld().OpenDatabaseCount(), 0u);
    {
      // A second one takes over for its lifetime, over its own folder.
      TempFolder other;
      TSimulatedSyncManager inner(other.Path());
      std::uint8_t handle = 0;
      // "Through" exists only in the outer folder, so not finding it shows that the call went to
      // the inner simulator.
      EXPECT_EQ(SyncOpenDB("Through", 0, &handle, eDbRead), SYNCERR_NOT_FOUND);
      EXPECT_EQ(inner.Handheld().CallLog(), std::vector<std::string>{"SyncOpenDB"});
    }
    std::uint8_t handle = 0;
    // The inner object has ended, and the calls reach the outer simulator and its folder again.
    EXPECT_EQ(SyncOpenDB("Through", 0, &handle, eDbRead), 0);
    EXPECT_EQ(SyncResetRecordIndex(handle), 0);
    std::vector<std::uint8_t> buffer(SYNC_READ_BUFFER_SIZE);
    TRawRecordInfo read{};
    read.FileHandle = handle;
    read.BufferSize = SYNC_READ_BUFFER_SIZE;
    read.Buffer = buffer.data();
    EXPECT_EQ(SyncReadNextModifiedRec(&read), 0);
    // The record is still marked dirty after closing and reopening, so the modified reading finds
    // it.
    EXPECT_EQ(+read.RecordID, +record.RecordID);
    TDbBlockInfo block{};
    block.BufferSize = SYNC_READ_BUFFER_SIZE;
    block.Buffer = buffer.data();
    EXPECT_EQ(SyncReadDBAppInfoBlock(handle, &block), SYNCERR_NOT_FOUND);
    EXPECT_EQ(SyncCloseDB(handle), 0);
    EXPECT_EQ(SyncYieldCycles(1), 0);
    EXPECT_EQ(SyncUnRegisterConduit(conduit), 0);
    // Five calls up to the first close and seven after the inner block; the inner simulator's open
    // is not among them.
    EXPECT_EQ(outer.Handheld().CallCount(), 12u);
    EXPECT_EQ(SimulatedSyncMgr::Handheld(), &outer.Handheld());
  }
  EXPECT_EQ(SyncOpenDB.Get(), before);
  EXPECT_EQ(SimulatedSyncMgr::Handheld(), nullptr);
  // Without a simulator the free functions answer that nothing is initialised.
  std::uint8_t handle = 0;
  EXPECT_EQ(SimulatedSyncMgr::SyncOpenDB("Through", 0, &handle, eDbRead), SYNCERR_NOT_INITIALIZED);
}
