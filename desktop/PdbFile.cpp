/*
 * Turns the bytes of a Palm record database into values and back, keeping no state between calls.
 * Reading goes through ReadPdbLayout, which checks the header, the offsets and the record IDs and
 * notes where each record lies; ReadPdb then copies the records out of those places. A caller that
 * holds only the start of a file first repeats PdbLayoutSize until it has enough bytes for the
 * layout. Writing goes through the WritePdb that takes callbacks, which makes its checks before it
 * gives out the first piece; the other WritePdb gathers the pieces into one buffer. Both
 * directions apply the same ID rules through CheckRecordIDs.
 */
#include "desktop/PdbFile.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

// The destructors are defined out of line, so that compilers which emit a class's virtual table
// beside its first non-inline virtual function put it in this one object file.
EPdbError::~EPdbError() = default;
EPdbResourceDatabase::~EPdbResourceDatabase() = default;

namespace {

// Header offsets.
constexpr std::size_t kAttributes = 32;
constexpr std::size_t kVersion = 34;
constexpr std::size_t kCreationDate = 36;
constexpr std::size_t kModificationDate = 40;
constexpr std::size_t kBackupDate = 44;
constexpr std::size_t kModificationNumber = 48;
constexpr std::size_t kAppInfoOffset = 52;
constexpr std::size_t kSortInfoOffset = 56;
constexpr std::size_t kType = 60;
constexpr std::size_t kCreator = 64;
constexpr std::size_t kUniqueIDSeed = 68;
constexpr std::size_t kNextRecordList = 72;
constexpr std::size_t kRecordCount = 76;
// The two zero bytes between the record list and the first block.
constexpr std::size_t kListPadding = 2;

// It never returns, so the checks below need no else branch: the code after them may rely on the
// condition that they tested.
[[noreturn]] void Malformed(std::string_view what) {
  throw EPdbError("The file is not a Palm database: " + std::string(what));
}

// Big-endian reads from positions the caller has checked to lie inside the bytes.
std::uint16_t Get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}
std::uint32_t Get24(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) | bytes[at + 2];
}
// The first byte is widened to 32 unsigned bits before the shift: as a promoted int, a byte of
// 0x80 or more would be shifted into the sign bit.
std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | Get24(bytes, at + 1);
}

// Appends the low `size` bytes of the value, the most significant first: 0x012345 with size 3
// gives 01 23 45. Higher bytes are dropped silently, so a value must be known to fit before it
// gets here.
void Put(TPdbBytes& out, std::uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Copies the half-open range from `from` up to but not including `to`; the caller guarantees from
// <= to <= bytes.size().
TPdbBytes Slice(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
  return TPdbBytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// Record IDs must be nonzero, of 24 bits and unique; `fail` is given the first failure in
// record order for the caller's message. The IDs are sorted once rather than hashed one by one.
template <typename IDAt, typename Fail>
void CheckRecordIDs(std::size_t count, IDAt idAt, Fail fail) {
  // The value `count` stands for "none found", here and for `repeat` below. `fail` must throw: the
  // code after a call to it goes on as if it never returned.
  std::size_t invalid = count;  // the first record whose ID is 0 or beyond 24 bits
  std::vector<std::pair<std::uint32_t, std::size_t>> ids(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Paired with their indexes, equal IDs sort by record order, so the first of a group is the
    // earliest record with that ID.
    ids[i] = {idAt(i), i};
    if (invalid == count && (ids[i].first == 0 || ids[i].first > pdbMaxRecordID)) invalid = i;
  }
  std::sort(ids.begin(), ids.end());
  // The first record that repeats the ID of an earlier one: the second of its ID in the order.
  std::size_t repeat = count;
  std::size_t repeated = 0;
  // Only the second member of each group of equal IDs counts, as later ones have higher indexes.
  // IDs 5, 9, 5, 9, 5 sort to 5 at 0, 2, 4 and 9 at 1, 3; the seconds are records 2 and 3, so
  // records 0 and 2 are reported.
  for (std::size_t k = 1; k < count; ++k) {
    const bool second =
        ids[k].first == ids[k - 1].first && (k == 1 || ids[k - 2].first != ids[k].first);
    if (second && ids[k].second < repeat) {
      repeat = ids[k].second;
      repeated = ids[k - 1].second;
    }
  }
  // Whichever failure comes first in record order is reported. The two never tie on a real record:
  // if a repeated ID is itself invalid, the earlier record with it has already set `invalid` to a
  // lower index.
  if (invalid < repeat) {
    const std::uint32_t id = idAt(invalid);
    if (id == 0) fail(Format("record %u has the ID 0", {invalid}));
    fail(Format("record %u has the ID %u, beyond 24 bits", {invalid, id}));
  }
  if (repeat < count) {
    fail(Format("records %u and %u share the ID %u", {repeated, repeat, idAt(repeat)}));
  }
}

}  // namespace

// Called again with more bytes until the answer no longer exceeds what is held. With 3 records it
// asks for 78 bytes, then for 78 + 3 * 8 = 102, then for the first record's offset. Each answer is
// capped at the file's size, so a truncated file cannot ask for bytes that do not exist;
// ReadPdbLayout reports it instead.
std::size_t PdbLayoutSize(std::span<const std::uint8_t> head, std::size_t fileSize) {
  if (head.size() < pdbHeaderSize) return std::min(pdbHeaderSize, fileSize);
  const std::size_t count = Get16(head, kRecordCount);
  const std::size_t listEnd = pdbHeaderSize + count * pdbRecordEntrySize;
  // Without records no offset marks the end of the blocks, which then run to the end of the file,
  // so the whole file is needed.
  if (head.size() < listEnd || count == 0)
    return std::min(count == 0 ? fileSize : listEnd, fileSize);
  // The blocks lie between the list and the first record.
  return std::min(std::max<std::size_t>(Get32(head, pdbHeaderSize), listEnd), fileSize);
}

TPdbLayout ReadPdbLayout(std::span<const std::uint8_t> head, std::size_t size) {
  if (size < pdbHeaderSize) {
    Malformed(Format("%u bytes are too few for its header", {size}));
  }
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    Malformed("it is larger than its 32-bit offsets can reach");
  }
  // The caller gives at least the bytes that PdbLayoutSize asks for.
  if (head.size() < PdbLayoutSize(head, size)) {
    throw EPdbError("The first bytes of a Palm database were not all read");
  }
  const std::span<const std::uint8_t> bytes = head;
  const auto nameEnd = std::find(bytes.begin(), bytes.begin() + 32, std::uint8_t{0});
  if (nameEnd == bytes.begin() + 32) Malformed("its name is not terminated by a zero byte");

  TPdbLayout layout;
  TPdbHeader& db = layout.Header;
  db.Name.assign(bytes.begin(), nameEnd);
  db.Attributes = Get16(bytes, kAttributes);
  // Tested before the record list is touched, because the entries of a resource database have
  // another form. A handler that treats this case apart must come before one for EPdbError, its
  // base class.
  if (db.Attributes & pdbAttrResource) {
    throw EPdbResourceDatabase("The file is a resource database, not a record database");
  }
  db.Version = Get16(bytes, kVersion);
  db.CreationDate = Get32(bytes, kCreationDate);
  db.ModificationDate = Get32(bytes, kModificationDate);
  db.BackupDate = Get32(bytes, kBackupDate);
  db.ModificationNumber = Get32(bytes, kModificationNumber);
  db.Type = Get32(bytes, kType);
  db.Creator = Get32(bytes, kCreator);
  db.UniqueIDSeed = Get32(bytes, kUniqueIDSeed);
  if (Get32(bytes, kNextRecordList) != 0) Malformed("it has a chained record list");

  const std::size_t count = Get16(bytes, kRecordCount);
  const std::size_t listEnd = pdbHeaderSize + count * pdbRecordEntrySize;
  if (listEnd > size) {
    Malformed(Format("its list of %u records runs past the end of the file", {count}));
  }

  // The blocks and records follow the list in this order; each starts where the one before it
  // may end at the earliest.
  std::size_t earliest = listEnd;
  // An offset equal to `earliest` is allowed and makes the block or record before it empty; one
  // equal to the file's size makes an empty last record. `what` is a function, so that its text is
  // built only on failure.
  auto checkStart = [&](std::size_t offset, auto what) {
    if (offset < earliest || offset > size) {
      Malformed(
          Format("the offset %u of %s lies outside %u to %u", {offset, what(), earliest, size}));
    }
    earliest = offset;
  };
  const std::size_t appInfoOffset = Get32(bytes, kAppInfoOffset);
  // An offset of 0 means that the block is absent, and `earliest` then stays where it was.
  if (appInfoOffset != 0) checkStart(appInfoOffset, [] { return "the AppInfo block"; });
  const std::size_t sortInfoOffset = Get32(bytes, kSortInfoOffset);
  if (sortInfoOffset != 0) checkStart(sortInfoOffset, [] { return "the SortInfo block"; });

  layout.Records.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = pdbHeaderSize + i * pdbRecordEntrySize;
    TPdbRecordPlace& record = layout.Records[i];
    record.Offset = Get32(bytes, entry);
    checkStart(record.Offset, [i] { return Format("record %u", {i}); });
    // One byte holds both values: 0x43 gives the flags 0x40 and the category 3.
    record.Attributes = bytes[entry + 4] & pdbRecAttrFlags;
    record.Category = bytes[entry + 4] & pdbRecCategoryMask;
    record.ID = Get24(bytes, entry + 5);
  }
  CheckRecordIDs(
      count, [&](std::size_t i) { return layout.Records[i].ID; },
      [](const std::string& what) { Malformed(what); });
  // A second pass, since a record's size needs the next one's offset. The subtraction cannot wrap,
  // as checkStart has made the offsets non-decreasing and at most `size`.
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t next = i + 1 < count ? layout.Records[i + 1].Offset : size;
    layout.Records[i].Size = next - layout.Records[i].Offset;
  }

  // The offsets are checked: the blocks lie within the first bytes.
  const std::size_t firstRecord = count > 0 ? layout.Records[0].Offset : size;
  // AppInfo ends at SortInfo if there is one, otherwise at the first record. Bytes between the
  // list and the first block, such as the padding, belong to nothing and are skipped.
  if (appInfoOffset != 0) {
    db.AppInfo = Slice(bytes, appInfoOffset, sortInfoOffset != 0 ? sortInfoOffset : firstRecord);
  }
  if (sortInfoOffset != 0) db.SortInfo = Slice(bytes, sortInfoOffset, firstRecord);
  return layout;
}

TPdbDatabase ReadPdb(std::span<const std::uint8_t> bytes) {
  // The whole file serves as its own first bytes, so the test for too short a head cannot fail
  // here.
  TPdbLayout layout = ReadPdbLayout(bytes, bytes.size());
  TPdbDatabase db;
  static_cast<TPdbHeader&>(db) = std::move(layout.Header);
  db.Records.reserve(layout.Records.size());
  for (const TPdbRecordPlace& place : layout.Records) {
    db.Records.push_back({place.Attributes, place.Category, place.ID,
                          Slice(bytes, place.Offset, place.Offset + place.Size)});
  }
  return db;
}

// `recordAt` is asked for the same index several times: in the checks, for the list and for the
// bytes. It must give the same answer each time, and its bytes must stay valid until the last
// piece is written.
void WritePdb(const TPdbHeader& db, std::size_t count,
              const std::function<TPdbRecordView(std::size_t index)>& recordAt,
              const std::function<void(std::span<const std::uint8_t> piece)>& write) {
  auto refuse = [](const std::string& what) {
    throw EPdbError("The database cannot be written as a Palm database: " + what);
  };
  // The name's field has 32 bytes, one of them for the zero that ends it.
  if (db.Name.size() > pdbMaxNameLength) {
    refuse(Format("its name has %u characters, more than 31", {db.Name.size()}));
  }
  if (db.Name.find('\0') != std::string::npos) refuse("its name holds a zero byte");
  if (count > pdbMaxRecords) refuse(Format("it has %u records, more than 65535", {count}));
  // Offsets of the blocks and records, in 64 bits so that an oversized database is seen.
  const std::uint64_t listEnd = pdbHeaderSize + count * pdbRecordEntrySize + kListPadding;
  std::uint64_t total = listEnd + db.AppInfo.size() + db.SortInfo.size();
  for (std::size_t i = 0; i < count; ++i) {
    const TPdbRecordView record = recordAt(i);
    // Flags and category are joined by OR in the entry, so a stray low bit in the flags would
    // change the category.
    if (record.Attributes & ~pdbRecAttrFlags) {
      refuse(Format("record %u has attribute flags in the category bits", {i}));
    }
    if (record.Category > pdbRecCategoryMask) {
      refuse(Format("record %u has the category %u, above 15", {i, record.Category}));
    }
    total += record.Bytes.size();
  }
  CheckRecordIDs(
      count, [&](std::size_t i) { return recordAt(i).ID; }, refuse);
  // Past this test the 32-bit offsets and casts below cannot overflow. ReadPdbLayout has the same
  // limit, so a file written here is not too large for it.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    refuse("it needs 4 GiB or more, beyond its 32-bit offsets");
  }

  TPdbBytes out;
  out.reserve(static_cast<std::size_t>(listEnd) + db.AppInfo.size() + db.SortInfo.size());
  out.insert(out.end(), db.Name.begin(), db.Name.end());
  // Fills the name's field with zeros up to its fixed width; the length check above leaves at
  // least one as the terminator.
  out.resize(32, 0);
  Put(out, db.Attributes, 2);
  Put(out, db.Version, 2);
  Put(out, db.CreationDate, 4);
  Put(out, db.ModificationDate, 4);
  Put(out, db.BackupDate, 4);
  Put(out, db.ModificationNumber, 4);
  // `offset` runs through the file as the blocks and then the records are placed. With 2 records,
  // 10 bytes of AppInfo and no SortInfo, the list ends at 78 + 16 + 2 = 96: AppInfo gets 96,
  // SortInfo 0 and the first record 106.
  std::uint32_t offset = static_cast<std::uint32_t>(listEnd);
  Put(out, db.AppInfo.empty() ? 0 : offset, 4);
  offset += static_cast<std::uint32_t>(db.AppInfo.size());
  Put(out, db.SortInfo.empty() ? 0 : offset, 4);
  offset += static_cast<std::uint32_t>(db.SortInfo.size());
  Put(out, db.Type, 4);
  Put(out, db.Creator, 4);
  Put(out, db.UniqueIDSeed, 4);
  // The next record list: ReadPdbLayout refuses any value but 0.
  Put(out, 0, 4);
  Put(out, static_cast<std::uint32_t>(count), 2);
  for (std::size_t i = 0; i < count; ++i) {
    const TPdbRecordView record = recordAt(i);
    Put(out, offset, 4);
    out.push_back(static_cast<std::uint8_t>(record.Attributes | record.Category));
    Put(out, record.ID, 3);
    offset += static_cast<std::uint32_t>(record.Bytes.size());
  }
  out.resize(out.size() + kListPadding, 0);
  out.insert(out.end(), db.AppInfo.begin(), db.AppInfo.end());
  out.insert(out.end(), db.SortInfo.begin(), db.SortInfo.end());
  write(out);
  // Records whose bytes follow each other in memory go as one piece.
  std::span<const std::uint8_t> run;
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> bytes = recordAt(i).Bytes;
    // An empty record adds no bytes, and its data pointer may point anywhere; letting it through
    // would break up a run for nothing.
    if (bytes.empty()) continue;
    // The run is held back until a record that does not follow it in memory turns up, so the last
    // one is still pending after the loop and is written there.
    if (!run.empty() && run.data() + run.size() == bytes.data()) {
      run = {run.data(), run.size() + bytes.size()};
    } else {
      if (!run.empty()) write(run);
      run = bytes;
    }
  }
  if (!run.empty()) write(run);
}

TPdbBytes WritePdb(const TPdbDatabase& db) {
  // The views point into db.Records, which outlives the call, as the writer requires.
  auto recordAt = [&](std::size_t i) {
    const TPdbRecord& record = db.Records[i];
    return TPdbRecordView{record.Attributes, record.Category, record.ID, record.Bytes};
  };
  TPdbBytes file;
  WritePdb(db, db.Records.size(), recordAt, [&](std::span<const std::uint8_t> piece) {
    // True for the first piece only, as that piece always holds at least the header and the
    // padding.
    if (file.empty()) {
      // The first piece holds the offsets: the whole file's size follows from them.
      std::size_t size = piece.size();
      for (const TPdbRecord& record : db.Records) size += record.Bytes.size();
      file.reserve(size);
    }
    file.insert(file.end(), piece.begin(), piece.end());
  });
  return file;
}

std::uint32_t PdbCode(std::string_view fourCharacters) {
  if (fourCharacters.size() != 4) {
    throw EPdbError(
        Format("A type or creator code has four characters, not \"%s\"", {fourCharacters}));
  }
  std::uint32_t code = 0;
  // The cast to an unsigned byte keeps a character of 0x80 or more from being sign-extended over
  // the ones before it. "DATA" gives 0x44415441.
  for (char c : fourCharacters) code = (code << 8) | static_cast<std::uint8_t>(c);
  return code;
}

// The inverse of PdbCode. The text always has four characters, with zero bytes kept as they are.
std::string PdbCodeText(std::uint32_t code) {
  std::string text(4, '\0');
  for (std::size_t i = 0; i < 4; ++i) {
    text[i] = static_cast<char>(static_cast<std::uint8_t>(code >> (24 - 8 * i)));
  }
  return text;
}

std::uint32_t PdbDateNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return 0;
  // Days from 1 January 1904 to the local date (the proleptic Gregorian calendar: a year is a
  // leap year when divisible by 4, except centuries not divisible by 400).
  const std::int64_t year = std::int64_t{local->tm_year} + 1900;
  // Counts the leap years before `y`; the current year's own leap day is already in tm_yday. For 1
  // January 2000 it gives 484 - 460 = 24, so the days are 96 * 365 + 24 = 35064 and the seconds
  // 3029529600.
  auto leapDaysBefore = [](std::int64_t y) { return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
  const std::int64_t days =
      (year - 1904) * 365 + leapDaysBefore(year) - leapDaysBefore(1904) + local->tm_yday;
  // tm_sec can be 60 in a leap second; it is held at 59 so that the time does not run into the
  // next minute.
  const std::int64_t seconds =
      days * 86400 + local->tm_hour * 3600 + local->tm_min * 60 + std::min(local->tm_sec, 59);
  // A clock set before 1904 gives 0, and one past the 32-bit range, which ends in February 2040,
  // gives the largest value instead of wrapping round to an early date.
  if (seconds < 0) return 0;
  if (seconds > std::numeric_limits<std::uint32_t>::max()) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(seconds);
}
