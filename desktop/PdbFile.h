// The standard Palm record database file (.pdb) as a value, and its reading and writing.
//
// Layout (every number big-endian): a 78-byte header (name, attributes, version, three dates,
// modification number, offsets of the AppInfo and SortInfo blocks, type, creator, unique ID
// seed, next record list, record count), one 8-byte entry per record (offset of its bytes,
// attribute byte, 24-bit unique ID), two zero bytes, the AppInfo block, the SortInfo block and
// the records' bytes in index order. A block or record ends where the next one begins, the last
// one at the end of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/SysUtils.h"

using TPdbBytes = std::vector<std::uint8_t>;

// Database attributes (the header's attribute word).
inline constexpr std::uint16_t pdbAttrResource = 0x0001;
inline constexpr std::uint16_t pdbAttrReadOnly = 0x0002;
inline constexpr std::uint16_t pdbAttrAppInfoDirty = 0x0004;
inline constexpr std::uint16_t pdbAttrBackup = 0x0008;
inline constexpr std::uint16_t pdbAttrOKToInstallNewer = 0x0010;
inline constexpr std::uint16_t pdbAttrResetAfterInstall = 0x0020;
inline constexpr std::uint16_t pdbAttrCopyPrevention = 0x0040;
inline constexpr std::uint16_t pdbAttrStream = 0x0080;
inline constexpr std::uint16_t pdbAttrHidden = 0x0100;
inline constexpr std::uint16_t pdbAttrLaunchableData = 0x0200;
inline constexpr std::uint16_t pdbAttrOpen = 0x8000;

// Record attribute flags: the high four bits of a record's attribute byte; the low four bits
// hold its category.
inline constexpr std::uint8_t pdbRecAttrDelete = 0x80;
inline constexpr std::uint8_t pdbRecAttrDirty = 0x40;
inline constexpr std::uint8_t pdbRecAttrBusy = 0x20;
inline constexpr std::uint8_t pdbRecAttrSecret = 0x10;
inline constexpr std::uint8_t pdbRecAttrFlags = 0xF0;
inline constexpr std::uint8_t pdbRecCategoryMask = 0x0F;

inline constexpr std::size_t pdbHeaderSize = 78;
inline constexpr std::size_t pdbRecordEntrySize = 8;
inline constexpr std::size_t pdbMaxNameLength = 31;
inline constexpr std::size_t pdbMaxRecords = 0xFFFF;
inline constexpr std::uint32_t pdbMaxRecordID = 0xFFFFFF;

struct TPdbRecord {
  std::uint8_t Attributes = 0;  // flags only: pdbRecAttrDelete, Dirty, Busy, Secret
  std::uint8_t Category = 0;    // 0 to 15
  std::uint32_t ID = 0;         // unique within the database, 1 to $FFFFFF
  TPdbBytes Bytes;

  bool operator==(const TPdbRecord&) const = default;
};

// A database but its records: the fields of the header and the two blocks.
struct TPdbHeader {
  std::string Name;  // up to 31 characters, code page 1252 bytes
  std::uint16_t Attributes = 0;
  std::uint16_t Version = 0;
  // Seconds since 1 January 1904, 00:00, local time; a backup date of 0 means never.
  std::uint32_t CreationDate = 0;
  std::uint32_t ModificationDate = 0;
  std::uint32_t BackupDate = 0;
  std::uint32_t ModificationNumber = 0;
  std::uint32_t Type = 0;     // four characters, the first in the most significant byte
  std::uint32_t Creator = 0;  // likewise
  std::uint32_t UniqueIDSeed = 0;
  TPdbBytes AppInfo;   // empty: the database has no AppInfo block
  TPdbBytes SortInfo;  // empty: no SortInfo block

  bool operator==(const TPdbHeader&) const = default;
};

struct TPdbDatabase : TPdbHeader {
  std::vector<TPdbRecord> Records;

  bool operator==(const TPdbDatabase&) const = default;
};

// Where a record of a file's bytes lies, with its entry of the record list.
struct TPdbRecordPlace {
  std::uint8_t Attributes = 0;
  std::uint8_t Category = 0;
  std::uint32_t ID = 0;
  std::size_t Offset = 0;  // of its first byte, from the start of the file
  std::size_t Size = 0;
};

// A file's bytes read in place: the database but its records, and where each record lies.
struct TPdbLayout {
  TPdbHeader Header;
  std::vector<TPdbRecordPlace> Records;
};

// A record as the writer takes it, its bytes wherever they are held.
struct TPdbRecordView {
  std::uint8_t Attributes = 0;
  std::uint8_t Category = 0;
  std::uint32_t ID = 0;
  std::span<const std::uint8_t> Bytes;
};

// Bytes that are not a record database in this format, or a database that cannot be written.
class EPdbError : public Exception {
 public:
  using Exception::Exception;
  ~EPdbError() override;
};

// A well-formed header of a resource database (a .prc), whose entries this unit does not read.
class EPdbResourceDatabase : public EPdbError {
 public:
  using EPdbError::EPdbError;
  ~EPdbResourceDatabase() override;
};

// Reads a whole file's bytes. Raises EPdbError, naming what is wrong, for anything that is not a
// record database in this format: a short header, an unterminated name, a resource database
// (EPdbResourceDatabase), a chained record list, offsets outside the file or out of order, a
// record ID of 0 or one used twice. It never reads outside `bytes`.
TPdbDatabase ReadPdb(std::span<const std::uint8_t> bytes);
// The same from the file's first bytes and its size, which is all it needs to know where every
// record lies: the records' bytes are not read, the blocks are copied. `head` holds at least the
// number of first bytes that PdbLayoutSize gives for it (which asks for more until it is so).
TPdbLayout ReadPdbLayout(std::span<const std::uint8_t> head, std::size_t fileSize);
// How many first bytes of a file of that size ReadPdbLayout needs, from the first bytes read so
// far: the header, then the record list, then up to the first record (the blocks lie between).
std::size_t PdbLayoutSize(std::span<const std::uint8_t> head, std::size_t fileSize);

// The file's bytes. Raises EPdbError for a value that the format cannot hold: a name longer than
// 31 characters or holding a zero byte, more than 65535 records, record flags in the low four
// bits, a category above 15, a record ID of 0, above $FFFFFF or used twice, a file of 4 GiB or
// more.
TPdbBytes WritePdb(const TPdbDatabase& database);
// The same file given piece by piece to `write`, in order (the header, the record list and the
// blocks first, then the records' bytes, those of records that follow each other in memory in
// one piece), so that its records are never gathered into one buffer: `count` records, the one
// at each index given by `record`. Raises as WritePdb does, before the first piece.
void WritePdb(const TPdbHeader& header, std::size_t count,
              const std::function<TPdbRecordView(std::size_t index)>& record,
              const std::function<void(std::span<const std::uint8_t> piece)>& write);

// A type or creator code from its four characters, and back.
std::uint32_t PdbCode(std::string_view fourCharacters);
std::string PdbCodeText(std::uint32_t code);

// The current local time in the file's unit, seconds since 1 January 1904.
std::uint32_t PdbDateNow();
