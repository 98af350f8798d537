#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "desktop/PdbFile.h"

namespace {

TPdbDatabase SampleDatabase() {
  TPdbDatabase db;
  db.Name = "DBNotKvrnd";
  db.Attributes = pdbAttrBackup | pdbAttrCopyPrevention;
  db.Version = 256;
  db.CreationDate = 0xC0000001;
  db.ModificationDate = 0xC0000002;
  db.BackupDate = 0;
  db.ModificationNumber = 7;
  db.Type = PdbCode("DATA");
  db.Creator = PdbCode("KVRA");
  db.UniqueIDSeed = 0x1004;
  db.AppInfo = {0xAA, 0xBB, 0xCC};
  db.Records = {
      {pdbRecAttrDirty, 3, 0x1001, {0x31, 0x00, 0x61}},
      {0, 0, 0x1002, {}},
      {pdbRecAttrSecret | pdbRecAttrDirty, 15, 0xABCDEF, {0xFF}},
  };
  return db;
}

// Overwrites a big-endian number of the file.
void Patch(TPdbBytes& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
  }
}

}  // namespace

TEST(PdbFile, WritesTheStandardLayout) {
  const TPdbBytes bytes = WritePdb(SampleDatabase());
  // Header, three entries, two zero bytes, AppInfo (3), records (3 + 0 + 1).
  ASSERT_EQ(bytes.size(), 78u + 24 + 2 + 3 + 4);
  const TPdbBytes expected = {
      'D',  'B',  'N',  'o',  't',  'K',  'v',  'r',  'n', 'd', 0, 0, 0, 0, 0, 0,  //
      0,    0,    0,    0,    0,    0,    0,    0,    0,   0,   0, 0, 0, 0, 0, 0,  //
      0x00, 0x48,                                                                  // attributes
      0x01, 0x00,                                                                  // version
      0xC0, 0,    0,    1,    0xC0, 0,    0,    2,    0,   0,   0, 0,              // dates
      0,    0,    0,    7,                             // modification number
      0,    0,    0,    104,                           // AppInfo
      0,    0,    0,    0,                             // SortInfo
      'D',  'A',  'T',  'A',  'K',  'V',  'R',  'A',   //
      0,    0,    0x10, 0x04,                          // seed
      0,    0,    0,    0,                             // next list
      0,    3,                                         // records
      0,    0,    0,    107,  0x43, 0x00, 0x10, 0x01,  //
      0,    0,    0,    110,  0x00, 0x00, 0x10, 0x02,  //
      0,    0,    0,    110,  0x5F, 0xAB, 0xCD, 0xEF,  //
      0,    0,                                         //
      0xAA, 0xBB, 0xCC, 0x31, 0x00, 0x61, 0xFF};
  EXPECT_EQ(bytes, expected);
}

TEST(PdbFile, ReadsWhatItWrites) {
  TPdbDatabase db = SampleDatabase();
  db.SortInfo = {1, 2};
  db.Name = "Notícias";
  EXPECT_EQ(ReadPdb(WritePdb(db)), db);

  TPdbDatabase empty;
  empty.Name = "x";
  EXPECT_EQ(ReadPdb(WritePdb(empty)), empty);
  EXPECT_EQ(WritePdb(empty).size(), 80u);
}

// The file is written in pieces that make the whole file: the records whose bytes follow each
// other in memory in one piece, the others one by one.
TEST(PdbFile, WritesInPiecesWhatItWritesWhole) {
  const TPdbDatabase db = SampleDatabase();
  const TPdbBytes whole = WritePdb(db);
  TPdbBytes together;  // every record's bytes, one after the other
  for (const TPdbRecord& record : db.Records) {
    together.insert(together.end(), record.Bytes.begin(), record.Bytes.end());
  }
  for (const bool followEachOther : {true, false}) {
    std::size_t at = 0;
    std::vector<TPdbRecordView> views;
    for (const TPdbRecord& record : db.Records) {
      const std::span<const std::uint8_t> bytes =
          followEachOther ? std::span<const std::uint8_t>(together).subspan(at, record.Bytes.size())
                          : std::span<const std::uint8_t>(record.Bytes);
      views.push_back({record.Attributes, record.Category, record.ID, bytes});
      at += record.Bytes.size();
    }
    TPdbBytes pieces;
    std::size_t count = 0;
    WritePdb(
        db, views.size(), [&](std::size_t i) { return views[i]; },
        [&](std::span<const std::uint8_t> piece) {
          pieces.insert(pieces.end(), piece.begin(), piece.end());
          ++count;
        });
    EXPECT_EQ(pieces, whole);
    // The header with the list and the blocks, then the records that have bytes.
    EXPECT_EQ(count, followEachOther ? 2u : 3u);
  }
}

// What the header and the record list say is read from the first bytes alone, with the file's
// size: as many as PdbLayoutSize asks for, step by step.
TEST(PdbFile, ReadsWhereTheRecordsLieFromTheFirstBytes) {
  TPdbDatabase db = SampleDatabase();
  db.SortInfo = {7, 7};
  const TPdbBytes file = WritePdb(db);
  TPdbBytes head;
  std::vector<std::size_t> asked;
  for (std::size_t wanted; (wanted = PdbLayoutSize(head, file.size())) > head.size();) {
    asked.push_back(wanted);
    head.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(wanted));
  }
  // The header, the list, then the blocks up to the first record.
  EXPECT_EQ(asked, (std::vector<std::size_t>{78, 102, 109}));
  EXPECT_THROW(ReadPdbLayout(std::span(head).first(102), file.size()), EPdbError);

  const TPdbLayout layout = ReadPdbLayout(head, file.size());
  EXPECT_EQ(layout.Header, static_cast<const TPdbHeader&>(ReadPdb(file)));
  ASSERT_EQ(layout.Records.size(), db.Records.size());
  for (std::size_t i = 0; i < db.Records.size(); ++i) {
    const TPdbRecordPlace& place = layout.Records[i];
    EXPECT_EQ(place.ID, db.Records[i].ID);
    EXPECT_EQ(place.Category, db.Records[i].Category);
    EXPECT_EQ(TPdbBytes(file.begin() + static_cast<std::ptrdiff_t>(place.Offset),
                        file.begin() + static_cast<std::ptrdiff_t>(place.Offset + place.Size)),
              db.Records[i].Bytes);
  }
  // A file that ends before a record's place is refused from its first bytes already.
  EXPECT_THROW(ReadPdbLayout(head, 109), EPdbError);
}

TEST(PdbFile, ReadsFilesOfOtherWriters) {
  // No padding after the list, garbage after the name's terminator, an AppInfo block of no bytes
  // and a record of no bytes at the end.
  TPdbBytes bytes = WritePdb(SampleDatabase());
  bytes.erase(bytes.begin() + 102, bytes.begin() + 104);
  Patch(bytes, 52, 102, 4);
  Patch(bytes, 78, 105, 4);
  Patch(bytes, 86, 108, 4);
  Patch(bytes, 94, 108, 4);
  bytes[20] = 'z';
  const TPdbDatabase db = ReadPdb(bytes);
  EXPECT_EQ(db.Name, "DBNotKvrnd");
  EXPECT_EQ(db.AppInfo, (TPdbBytes{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(db.Records[0].Bytes, (TPdbBytes{0x31, 0x00, 0x61}));
  EXPECT_EQ(db.Records[2].Bytes, (TPdbBytes{0xFF}));

  Patch(bytes, 52, 105, 4);  // the AppInfo block now starts where the first record does
  Patch(bytes, 94, 109, 4);  // and the last record is empty
  const TPdbDatabase other = ReadPdb(bytes);
  EXPECT_TRUE(other.AppInfo.empty());
  EXPECT_EQ(other.Records[1].Bytes, (TPdbBytes{0xFF}));
  EXPECT_TRUE(other.Records[2].Bytes.empty());
}

TEST(PdbFile, RefusesMalformedFiles) {
  const TPdbBytes good = WritePdb(SampleDatabase());
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int size;
  };
  for (const Case& c : {
           Case{"unterminated name", 0, 0x41414141, 4},
           Case{"chained record list", 72, 1, 4},
           Case{"list past the end", 76, 200, 2},
           Case{"AppInfo inside the list", 52, 90, 4},
           Case{"AppInfo past the end", 52, 200, 4},
           Case{"SortInfo before AppInfo", 56, 103, 4},
           Case{"record before AppInfo", 78, 103, 4},
           Case{"records out of order", 86, 106, 4},
           Case{"record past the end", 94, 112, 4},
           Case{"record ID 0", 91, 0, 3},
           Case{"duplicate record IDs", 99, 0x1001, 3},
       }) {
    TPdbBytes bad = good;
    if (c.at == 0) {
      for (std::size_t i = 0; i < 32; ++i) bad[i] = 'A';
    } else {
      Patch(bad, c.at, c.value, c.size);
    }
    EXPECT_THROW(ReadPdb(bad), EPdbError) << c.what;
  }
  EXPECT_THROW(ReadPdb(TPdbBytes(77, 0)), EPdbError);
  EXPECT_THROW(ReadPdb(TPdbBytes{}), EPdbError);

  TPdbBytes resource = good;
  resource[33] |= 0x01;
  EXPECT_THROW(ReadPdb(resource), EPdbResourceDatabase);
  try {
    ReadPdb(TPdbBytes(good.begin(), good.begin() + 100));
    ADD_FAILURE() << "a truncated record list was read";
  } catch (const EPdbError& e) {
    EXPECT_EQ(e.Message(),
              "The file is not a Palm database: its list of 3 records runs past the end of the "
              "file");
  }
}

TEST(PdbFile, RefusesValuesTheFormatCannotHold) {
  auto refused = [](void (*change)(TPdbDatabase&)) {
    TPdbDatabase db = SampleDatabase();
    change(db);
    try {
      WritePdb(db);
    } catch (const EPdbError&) {
      return true;
    }
    return false;
  };
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Name = std::string(32, 'n'); }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Name = std::string("a\0b", 3); }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Records[1].Category = 16; }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Records[1].Attributes = 0x48; }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Records[1].ID = 0; }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Records[1].ID = 0x1000000; }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) { db.Records[1].ID = 0x1001; }));
  EXPECT_TRUE(refused([](TPdbDatabase& db) {
    db.Records.resize(65536);
    for (std::size_t i = 0; i < db.Records.size(); ++i) {
      db.Records[i].ID = static_cast<std::uint32_t>(i + 1);
    }
  }));
  EXPECT_FALSE(refused([](TPdbDatabase& db) { db.Name = std::string(31, 'n'); }));
}

// Every truncation and every single-bit change of a valid file is read or refused with EPdbError,
// never anything else (the sanitizer build also sees every read outside the bytes).
TEST(PdbFile, SurvivesTruncationsAndBitFlips) {
  TPdbDatabase db = SampleDatabase();
  db.SortInfo = {9, 8, 7};
  const TPdbBytes good = WritePdb(db);
  std::size_t refused = 0;
  auto attempt = [&](const TPdbBytes& bytes) {
    try {
      const TPdbDatabase read = ReadPdb(bytes);
      // What is read can be written again.
      EXPECT_NO_THROW(WritePdb(read));
    } catch (const EPdbError&) {
      ++refused;
    }
  };
  for (std::size_t size = 0; size < good.size(); ++size) {
    attempt(TPdbBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
  }
  for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
    TPdbBytes bad = good;
    bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    attempt(bad);
  }
  EXPECT_GT(refused, good.size());
}

TEST(PdbFile, CodesAndDates) {
  EXPECT_EQ(PdbCode("KVRA"), 0x4B565241u);
  EXPECT_EQ(PdbCodeText(0x44415441u), "DATA");
  EXPECT_THROW(PdbCode("KVR"), EPdbError);
  // 2024-01-01 is 3786825600 seconds after 1904-01-01; the clock of this machine is later.
  EXPECT_GT(PdbDateNow(), 3786825600u);
}
