/*
 * Serves the Sync Manager's database calls from PDB files in a folder, one file for each database,
 * with at most one database open at a time. The free functions at the end forward to the installed
 * simulator, whose public methods log the call, let a failure hook answer in its place and
 * otherwise run a private worker. An open database is held in memory as a record list, a lookup by
 * ID and the records' bytes, which are read from the file when first needed. Changes gather there
 * and reach the file at the close, so record calls need an open first and a close afterwards.
 */
#include "desktop/HandheldSimulator.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "rtl/ScopeGuard.h"

namespace fs = std::filesystem;

namespace {

// Windows takes these names, before any extension and trailing blanks, for devices.
bool IsDeviceName(std::string_view name) {
  // The stem ends at the first dot, so "con .txt" gives "con ", then "con" without the blank, and
  // finally "CON", which is a device. A name without a dot is taken whole.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  // Only the ASCII letters are raised, which keeps the answer independent of the locale.
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // Exactly one digit must follow: "COM1" is a device name, "COM10" is an ordinary one.
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

bool NeedsEscape(unsigned char c) {
  // The percent sign is escaped as well, or an escaped name could not be told from one that holds
  // the same text literally. A zero byte is caught by the first test, before strchr could match it
  // against the end of its list.
  return c < 32 || c > 126 || std::strchr("<>:\"/\\|?*%", c) != nullptr;
}

// A name as the Sync Manager receives it: 1 to 31 characters.
bool IsValidName(std::string_view name) {
  return !name.empty() && name.size() <= pdbMaxNameLength;
}

// The name in a zero-terminated text, reading no further than `limit` characters; none when no
// zero byte comes within them.
std::optional<std::string> NameFrom(const char* text, std::size_t limit) {
  // The callers' limit counts the zero byte: with 32, a name of 31 characters passes with its zero
  // at index 31, while a longer one gives no name and is not read past index 31.
  for (std::size_t length = 0; length < limit; ++length) {
    if (text[length] == '\0') return std::string(text, length);
  }
  return std::nullopt;
}

// The bytes of a buffer that the caller has checked to be present when `size` is not 0.
TPdbBytes CopyOf(const std::uint8_t* buffer, std::size_t size) {
  return size == 0 ? TPdbBytes() : TPdbBytes(buffer, buffer + size);
}

// A database file opened for reading, with its size and the first bytes that tell where its
// records lie.
struct TOpenedFile {
  std::ifstream Stream;
  std::size_t Size = 0;
  TPdbBytes Head;
};

// Gives nothing when the path is no regular file, when the file cannot be opened, or when it ends
// before the part that tells its layout. On success the stream stays open, because the records'
// bytes are read through it later.
std::optional<TOpenedFile> OpenFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::path(path), error)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(fs::path(path), error);
  // TakeFile narrows record sizes to 32 bits, which loses nothing as long as the whole file is no
  // larger than that.
  if (error || size > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  TOpenedFile file;
  file.Stream.open(fs::path(path), std::ios::binary);
  if (!file.Stream) return std::nullopt;
  file.Size = static_cast<std::size_t>(size);
  // The header, then the record list, then up to the first record.
  for (;;) {
    // Each pass asks how many bytes are needed, judging by those already read. The answer can grow
    // as the header and then the list become known, so the loop ends only when nothing more is
    // wanted.
    const std::size_t wanted = PdbLayoutSize(file.Head, file.Size);
    if (wanted <= file.Head.size()) return file;
    const std::size_t had = file.Head.size();
    file.Head.resize(wanted);
    file.Stream.read(reinterpret_cast<char*>(file.Head.data() + had),
                     static_cast<std::streamsize>(wanted - had));
    // A short read means that the file holds less than its size promised a moment ago, so it is
    // refused.
    if (static_cast<std::size_t>(file.Stream.gcount()) != wanted - had) return std::nullopt;
  }
}

// Small pieces of a file are gathered into writes of about a megabyte; pieces of 64 KB and more
// are written as they are.
constexpr std::size_t kWriteSize = std::size_t{1} << 20;
constexpr std::size_t kLargePiece = std::size_t{64} << 10;

// Writes the file whole beside its place, its pieces given by `pieces` to the function it is
// handed, and then puts it there; false when it cannot be written, which leaves any file that
// stood there as it was.
using TPieces = std::function<void(const std::function<void(std::span<const std::uint8_t>)>&)>;
// An exception thrown by the pieces passes through to the caller, while a failure of the stream
// comes back as false. In both cases the temporary file is removed and the target is not touched.
bool WriteFile(const std::string& path, const TPieces& pieces) {
  const fs::path target(path);
  const fs::path temporary(path + ".tmp");
  std::error_code error;
  {
    // Truncating lets a temporary file left over from an earlier run be overwritten.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> gathered;
    auto writeOut = [&](std::span<const std::uint8_t> bytes) {
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    };
    // A failure of the pieces leaves no half-written file behind.
    const scope_fail removeTemporary([&] {
      // The stream has to be closed first, since Windows does not remove a file that is still
      // open. The guard is declared after the stream, so the stream still exists when the guard
      // runs.
      out.close();
      fs::remove(temporary, error);
    });
    if (out) {
      gathered.reserve(kWriteSize);
      pieces([&](std::span<const std::uint8_t> piece) {
        const bool large = piece.size() >= kLargePiece;
        // The gathered bytes go out before a large piece, or the pieces would land in the file in
        // the wrong order. They also go out when the next piece would not fit: with 1,048,000
        // bytes gathered, a piece of 1,000 would exceed 1,048,576. The buffer therefore never
        // outgrows the space reserved for it.
        if (large || gathered.size() + piece.size() > kWriteSize) {
          writeOut(gathered);
          gathered.clear();
        }
        if (large) {
          writeOut(piece);
        } else {
          gathered.insert(gathered.end(), piece.begin(), piece.end());
        }
      });
      writeOut(gathered);
      // Closing flushes the last bytes, and a failure there, such as a full disk, sets the
      // stream's error state. The test below must therefore come after the close.
      out.close();
    }
    if (!out) {
      fs::remove(temporary, error);
      return false;
    }
  }
  // The rename puts the finished file in place of the old one in a single step, so the target's
  // name does not stand for a half-written file.
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  std::error_code error;
  // The link itself is looked at and not its target, so a link that leads nowhere still counts as
  // present and Create does not take its name.
  return fs::exists(fs::symlink_status(fs::path(path), error));
}

}  // namespace

std::string DatabaseFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A device name is defused by escaping its first character alone: "CON" becomes "%43ON.pdb".
  // Other names change only where a character needs it, as "A/B" becomes "A%2FB.pdb".
  const bool device = IsDeviceName(name);
  std::string file;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (NeedsEscape(c) || (i == 0 && device)) {
      file += '%';
      // The high four bits come first: '/' is 2F hexadecimal and gives the digits 2 and F.
      file += kHex[c >> 4];
      file += kHex[c & 15];
    } else {
      file += static_cast<char>(c);
    }
  }
  return file + ".pdb";
}

// The folder is only remembered here; it is neither checked nor created.
THandheldSimulator::THandheldSimulator(std::string folder) : folder_(std::move(folder)) {}

THandheldSimulator::~THandheldSimulator() {
  // A destructor reports nothing.
  DropFailure([this] {
    // Close is called directly and not through SyncCloseDB, so this closing is not logged and the
    // failure hook cannot stop it. Pending changes are still written.
    if (open_) Close(open_->Handle);
  });
}

std::string THandheldSimulator::DatabasePath(std::string_view databaseName) const {
  return (fs::path(folder_) / DatabaseFileName(databaseName)).string();
}

const std::vector<std::string>& THandheldSimulator::CallLog() const {
  // Only the calls made since the last request are turned into strings. The reference handed out
  // therefore shows later calls only after CallLog is called again.
  for (std::size_t i = callLog_.size(); i < calls_.size(); ++i) callLog_.emplace_back(calls_[i]);
  return callLog_;
}

// Runs one operation in a fixed order: log, failure hook, body. No exception leaves it, which the
// free functions rely on, since they are called with the C convention and are themselves noexcept.
template <typename Body>
std::int32_t THandheldSimulator::Perform(const char* operation, Body body) noexcept {
  try {
    // The call is logged before anything can fail, so a call that the hook refuses is in the log
    // too, and the number handed to the hook counts from 1.
    calls_.push_back(operation);
    if (failure_) {
      // Any code but 0 is answered at once without running the body, so the simulated failure
      // changes neither the database nor the caller's data. A 0 lets the call go on.
      if (const std::int32_t code = failure_(operation, calls_.size())) return code;
    }
    return body();
  } catch (const std::bad_alloc&) {
    // Memory running out gets a code of its own. Everything else, such as a file that no longer
    // yields its records, becomes a general handheld failure.
    return SYNCERR_DESKTOP_MEMORY;
  } catch (...) {
    return SYNCERR_HANDHELD_SYSTEM;
  }
}

// --- Conduit registration ---

std::int32_t THandheldSimulator::SyncRegisterConduit(std::uint32_t* conduitHandle) {
  return Perform("SyncRegisterConduit", [&] {
    if (conduitHandle == nullptr) return SYNCERR_BAD_PARAMETER;
    // A handle of 0 stands for "not registered", and there is one registration at a time: a second
    // one is refused until the first is given back.
    if (conduitHandle_ != 0) return SYNCERR_BAD_ARGUMENT;
    // After the largest 32-bit number the counter wraps to 0, which is skipped, so a registered
    // conduit never holds 0.
    if (++lastConduitHandle_ == 0) lastConduitHandle_ = 1;
    conduitHandle_ = lastConduitHandle_;
    *conduitHandle = conduitHandle_;
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncUnRegisterConduit(std::uint32_t conduitHandle) {
  return Perform("SyncUnRegisterConduit", [&] {
    // The test for 0 is needed on its own: without it, a caller passing 0 while nothing is
    // registered would match and be told of success.
    if (conduitHandle_ == 0 || conduitHandle != conduitHandle_) return SYNCERR_BAD_ARGUMENT;
    conduitHandle_ = 0;
    return SYNCERR_NONE;
  });
}

// --- Databases ---

std::int32_t THandheldSimulator::SyncOpenDB(const char* name, std::int32_t cardNum,
                                            std::uint8_t* handle, std::uint8_t openMode) {
  return Perform("SyncOpenDB", [&] { return Open(name, cardNum, handle, openMode); });
}

std::int32_t THandheldSimulator::SyncCloseDB(std::uint8_t handle) {
  return Perform("SyncCloseDB", [&] { return Close(handle); });
}

std::int32_t THandheldSimulator::SyncDeleteDB(const char* name, std::int32_t cardNum) {
  return Perform("SyncDeleteDB", [&] { return Delete(name, cardNum); });
}

std::int32_t THandheldSimulator::SyncCreateDB(TDbCreateInfo* info) {
  return Perform("SyncCreateDB", [&] { return Create(info); });
}

std::int32_t THandheldSimulator::SyncGetDBRecordCount(std::uint8_t handle, std::uint16_t* count) {
  return Perform("SyncGetDBRecordCount", [&] {
    // The pointer is checked before the handle, so a null pointer is reported even when no
    // database is open.
    if (count == nullptr) return SYNCERR_BAD_PARAMETER;
    if (const std::int32_t code = CheckHandle(handle)) return code;
    *count = static_cast<std::uint16_t>(open_->Records.size());
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncResetRecordIndex(std::uint8_t handle) {
  return Perform("SyncResetRecordIndex", [&] {
    if (const std::int32_t code = CheckHandle(handle)) return code;
    // Only the readings of the "next" kind use this position. Reading by index or by ID neither
    // follows nor moves it.
    open_->NextIndex = 0;
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncPurgeAllRecs(std::uint8_t handle) {
  return Perform("SyncPurgeAllRecs", [&] {
    if (const std::int32_t code = CheckWritable(handle)) return code;
    // An already empty database is not marked as changed, so closing it does not rewrite the file
    // for nothing.
    if (!open_->Records.empty()) open_->Changed = true;
    open_->Records.clear();
    open_->Orders.Clear();
    // This also closes the file and makes every place invalid, which is harmless only because the
    // records that held them are gone. The header stays, with its AppInfo block and its ID seed,
    // so new records go on from the IDs already given.
    open_->Bytes.Clear();
    open_->NextIndex = 0;
    return SYNCERR_NONE;
  });
}

std::int32_t THandheldSimulator::SyncPurgeDeletedRecs(std::uint8_t handle) {
  return Perform("SyncPurgeDeletedRecs", [&] {
    if (const std::int32_t code = CheckWritable(handle)) return code;
    // One pass that keeps the others in their order; the reading position moves down by the
    // records purged before it.
    TOpenDatabase& db = *open_;
    // For example, take four records of which the second and the fourth are marked, with the
    // reading position at 3. The second lies before the position and lowers it to 2, the fourth
    // does not. Two records are kept, and position 2 is their end, just behind the last one read.
    std::size_t kept = 0;
    std::size_t next = db.NextIndex;
    for (std::size_t i = 0; i < db.Records.size(); ++i) {
      TRecord& record = db.Records[i];
      if (record.Attributes & pdbRecAttrDelete) {
        db.Orders.Erase(record.ID);
        db.Bytes.Release(record.Place);
        // The comparison uses the old position, which stays untouched until the end, because the
        // index counts the records as they stood before the purge.
        if (i < db.NextIndex) --next;
        continue;
      }
      if (kept != i) db.Records[kept] = std::move(record);
      ++kept;
    }
    // This must be asked before the resize, which makes the two numbers equal.
    if (kept != db.Records.size()) db.Changed = true;
    db.Records.resize(kept);
    db.NextIndex = next;
    // Compaction walks all records and copies their bytes, so it waits until the leftovers behind
    // the kept ones, whose places are already released, have been cut off.
    db.Bytes.CompactIfWasteful(db.Records);
    return SYNCERR_NONE;
  });
}

// --- Records ---

std::int32_t THandheldSimulator::SyncReadRecordByIndex(TRawRecordInfo* record) {
  return Perform("SyncReadRecordByIndex", [&] { return ReadByIndex(record); });
}

std::int32_t THandheldSimulator::SyncReadRecordById(TRawRecordInfo* record) {
  return Perform("SyncReadRecordById", [&] { return ReadById(record); });
}

std::int32_t THandheldSimulator::SyncReadNextRecInCategory(TRawRecordInfo* record) {
  return Perform("SyncReadNextRecInCategory",
                 [&] { return ReadNext(record, TNextReading::InCategory); });
}

std::int32_t THandheldSimulator::SyncReadNextModifiedRecInCategory(TRawRecordInfo* record) {
  return Perform("SyncReadNextModifiedRecInCategory",
                 [&] { return ReadNext(record, TNextReading::ModifiedInCategory); });
}

std::int32_t THandheldSimulator::SyncReadNextModifiedRec(TRawRecordInfo* record) {
  return Perform("SyncReadNextModifiedRec",
                 [&] { return ReadNext(record, TNextReading::Modified); });
}

std::int32_t THandheldSimulator::SyncWriteRec(TRawRecordInfo* record) {
  return Perform("SyncWriteRec", [&] { return Write(record); });
}

std::int32_t THandheldSimulator::SyncDeleteRec(TRawRecordInfo* record) {
  return Perform("SyncDeleteRec", [&] { return DeleteRecord(record); });
}

// --- AppInfo block, yielding ---

std::int32_t THandheldSimulator::SyncReadDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Perform("SyncReadDBAppInfoBlock", [&] { return ReadAppInfo(handle, block); });
}

std::int32_t THandheldSimulator::SyncWriteDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Perform("SyncWriteDBAppInfoBlock", [&] { return WriteAppInfo(handle, block); });
}

std::int32_t THandheldSimulator::SyncYieldCycles(std::uint16_t /*maxMilliseconds*/) {
  // The call returns at once; it still appears in the log and can be made to fail by the hook.
  return Perform("SyncYieldCycles", [] { return SYNCERR_NONE; });
}

// --- The work of the operations ---

std::int32_t THandheldSimulator::Open(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                      std::uint8_t openMode) {
  if (name == nullptr || handle == nullptr) return SYNCERR_BAD_PARAMETER;
  // One database at a time: even a second open of the same one is refused until it is closed.
  if (open_) return SYNCERR_TOO_MANY_OPEN_FILES;
  if ((openMode & (eDbRead | eDbWrite)) == 0) return SYNCERR_BAD_ARGUMENT;
  const std::optional<std::string> dbName = NameFrom(name, pdbMaxNameLength + 1);
  // A name that is too long, empty or without its zero byte cannot belong to a stored database, so
  // it is reported as not found, and so is any card but 0.
  if (cardNum != 0 || !dbName || !IsValidName(*dbName)) return SYNCERR_NOT_FOUND;
  const std::string path = DatabasePath(*dbName);
  // Asked apart from the opening, so that a missing database and a file that is there but cannot
  // be used give different codes.
  if (!Exists(path)) return SYNCERR_NOT_FOUND;
  std::optional<TOpenedFile> file = OpenFile(path);
  if (!file) return SYNCERR_OPEN_FAILED;

  // Everything is built in a local object and becomes the open database only in the last steps. A
  // failure before that leaves nothing open.
  TOpenDatabase db;
  TPdbLayout layout;
  try {
    layout = ReadPdbLayout(file->Head, file->Size);
  } catch (const EPdbResourceDatabase&) {
    return SYNCERR_WRONG_DB_TYPE;
  } catch (const EPdbError&) {
    return SYNCERR_OPEN_FAILED;
  }
  db.Header = std::move(layout.Header);
  // The stream moves into the record store, which keeps the file open and reads the bytes when a
  // record is first asked for. The places come back in the order of the layout's records, so both
  // lists share one index.
  const std::vector<TPlace> places = db.Bytes.TakeFile(std::move(file->Stream), layout.Records);
  for (std::size_t i = 0; i < layout.Records.size(); ++i) {
    const TPdbRecordPlace& place = layout.Records[i];
    TRecord record;
    record.Attributes = place.Attributes;
    record.Category = place.Category;
    record.ID = place.ID;
    // Orders only rise along the list and are not given twice. FindRecord depends on this to get
    // from an ID to a position.
    record.Order = db.NextOrder++;
    record.Place = places[i];
    db.Orders.Insert(record.ID, record.Order);
    db.Records.push_back(record);
  }
  db.Path = path;
  // Both conditions count: a database with the read-only attribute stays unwritable even when the
  // caller asks for write access.
  db.Writable = (openMode & eDbWrite) != 0 && (db.Header.Attributes & pdbAttrReadOnly) == 0;
  db.Handle = NextHandle();
  open_ = std::move(db);
  *handle = open_->Handle;
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::Close(std::uint8_t handle) {
  if (const std::int32_t code = CheckHandle(handle)) return code;
  // The database is closed whatever happens to its file: a handle is never left behind.
  struct TForget {
    std::optional<TOpenDatabase>& open;
    // Runs on every way out from here on, also when reading the records throws. The result of a
    // return statement is worked out before it, so the database still exists while it is being
    // written.
    ~TForget() { open.reset(); }
  } forget{open_};
  TOpenDatabase& db = *open_;
  // Without changes the file is left alone, and its modification number and date stay as they
  // were.
  if (!db.Changed) return SYNCERR_NONE;
  db.Header.ModificationNumber += 1;
  db.Header.ModificationDate = PdbDateNow();
  // The file is let go before it is replaced.
  db.Bytes.ReadAll();
  // By now the bytes still needed are all in memory, so writing asks nothing of the old file, and
  // the rename does not meet it open. Should the writing fail, the old file stands while the
  // database is closed all the same.
  const bool written = WriteFile(db.Path, [&](const auto& write) {
    WritePdb(
        db.Header, db.Records.size(),
        [&](std::size_t i) {
          const TRecord& record = db.Records[i];
          return TPdbRecordView{record.Attributes, record.Category, record.ID, BytesOf(record)};
        },
        write);
  });
  return written ? SYNCERR_NONE : SYNCERR_HANDHELD_SYSTEM;
}

std::int32_t THandheldSimulator::Delete(const char* name, std::int32_t cardNum) {
  if (name == nullptr) return SYNCERR_BAD_PARAMETER;
  const std::optional<std::string> dbName = NameFrom(name, pdbMaxNameLength + 1);
  if (cardNum != 0 || !dbName || !IsValidName(*dbName)) return SYNCERR_NOT_FOUND;
  const std::string path = DatabasePath(*dbName);
  // Paths are compared and not names, since the path is what the open database remembers.
  if (open_ && open_->Path == path) return SYNCERR_ALREADY_OPEN;
  if (!Exists(path)) return SYNCERR_NOT_FOUND;
  // Only a database is deleted: a file that is none stays, as an open leaves it.
  std::optional<TOpenedFile> file = OpenFile(path);
  if (!file) return SYNCERR_OPEN_FAILED;
  try {
    // The layout itself is not wanted; only whether it can be read decides.
    ReadPdbLayout(file->Head, file->Size);
  } catch (const EPdbResourceDatabase&) {
    return SYNCERR_WRONG_DB_TYPE;
  } catch (const EPdbError&) {
    return SYNCERR_OPEN_FAILED;
  }
  // The file must be closed before it is removed, because Windows refuses to remove a file that is
  // open.
  file->Stream.close();
  std::error_code error;
  fs::remove(fs::path(path), error);
  return error ? SYNCERR_HANDHELD_SYSTEM : SYNCERR_NONE;
}

std::int32_t THandheldSimulator::Create(TDbCreateInfo* info) {
  if (info == nullptr) return SYNCERR_BAD_PARAMETER;
  if (open_) return SYNCERR_TOO_MANY_OPEN_FILES;
  const std::optional<std::string> name = NameFrom(info->Name, sizeof info->Name);
  if (!name || !IsValidName(*name) || info->CardNumber != 0) return SYNCERR_BAD_ARGUMENT;
  // This comes before the range check, so flags that are too large and also hold the resource bit
  // are answered as a wrong type.
  if (info->Flags & pdbAttrResource) return SYNCERR_WRONG_DB_TYPE;
  if (info->Flags > 0xFFFF) return SYNCERR_BAD_ARGUMENT;
  const std::string path = DatabasePath(*name);
  if (Exists(path)) return SYNCERR_ALREADY_EXISTS;

  TOpenDatabase db;
  db.Header.Name = *name;
  // The open bit describes a state and not the database, so it is not stored. The check above
  // makes sure that the narrowing to 16 bits loses nothing.
  db.Header.Attributes = static_cast<std::uint16_t>(info->Flags & ~std::uint32_t{pdbAttrOpen});
  db.Header.Version = info->Version;
  db.Header.CreationDate = PdbDateNow();
  db.Header.ModificationDate = db.Header.CreationDate;
  db.Header.Type = info->DbType;
  db.Header.Creator = info->Creator;
  db.Header.UniqueIDSeed = kFirstRecordID;
  // The empty database is on disk before the call succeeds, so it exists even if no record
  // follows. With a count of 0 there is no record for the second function to describe.
  const bool written = WriteFile(path, [&](const auto& write) {
    WritePdb(
        db.Header, 0, [](std::size_t) { return TPdbRecordView{}; }, write);
  });
  if (!written) return SYNCERR_HANDHELD_SYSTEM;
  db.Path = path;
  // The read-only attribute binds the creator as well: with it, the new database is open but takes
  // no records.
  db.Writable = (db.Header.Attributes & pdbAttrReadOnly) == 0;
  db.Handle = NextHandle();
  open_ = std::move(db);
  // The new database is left open, and the caller has to close it with this handle.
  info->FileHandle = open_->Handle;
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::ReadByIndex(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckHandle(record->FileHandle)) return code;
  if (record->RecordIndex >= open_->Records.size()) return SYNCERR_NOT_FOUND;
  return Deliver(record->RecordIndex, record);
}

std::int32_t THandheldSimulator::ReadById(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckHandle(record->FileHandle)) return code;
  const std::optional<std::size_t> index = FindRecord(record->RecordID);
  if (!index) return SYNCERR_NOT_FOUND;
  return Deliver(*index, record);
}

std::int32_t THandheldSimulator::ReadNext(TRawRecordInfo* record, TNextReading reading) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckHandle(record->FileHandle)) return code;
  const std::deque<TRecord>& records = open_->Records;
  // Only the low byte of the category counts: 259 is taken as 3. It is fetched before the loop
  // because Deliver overwrites the field with the record's own category.
  const auto category = static_cast<std::uint8_t>(record->CategoryID & 0xFF);
  for (std::size_t i = open_->NextIndex; i < records.size(); ++i) {
    const bool inCategory = records[i].Category == category;
    const bool modified = (records[i].Attributes & pdbRecAttrDirty) != 0;
    const bool wanted = reading == TNextReading::InCategory ? inCategory
                        : reading == TNextReading::Modified ? modified
                                                            : inCategory && modified;
    if (!wanted) continue;
    // A record that does not fit the buffer is not passed over: the caller may try again.
    const std::int32_t code = Deliver(i, record);
    if (code == SYNCERR_NONE) open_->NextIndex = i + 1;
    return code;
  }
  // The position rests behind the last record, so a record added later is still found: after three
  // records it is 3, which is where the fourth will stand.
  open_->NextIndex = records.size();
  return SYNCERR_NOT_FOUND;
}

std::int32_t THandheldSimulator::Write(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckWritable(record->FileHandle)) return code;
  const std::size_t size = record->RecordSize;
  // The size must fit the buffer that the caller declares, and a null buffer is accepted only for
  // a record of no bytes. Both are settled before anything changes.
  if (size > record->BufferSize || (size > 0 && record->Buffer == nullptr)) {
    return SYNCERR_BAD_PARAMETER;
  }
  TOpenDatabase& db = *open_;
  const auto attributes =
      static_cast<std::uint8_t>((record->Attributes & pdbRecAttrFlags) | pdbRecAttrDirty);
  const auto category = static_cast<std::uint8_t>(record->CategoryID & pdbRecCategoryMask);
  const std::span<const std::uint8_t> bytes(record->Buffer, size);
  TRecord* target = nullptr;
  // An ID of 0 asks for a new record, which gets a free ID and goes to the end. Any other ID must
  // exist already; an unknown one is not created.
  if (record->RecordID == 0) {
    if (db.Records.size() >= pdbMaxRecords) return SYNCERR_STORAGE_FULL;
    TRecord added;
    added.ID = NextRecordID();
    added.Order = db.NextOrder;
    added.Place = db.Bytes.Add(bytes);
    db.Orders.Insert(added.ID, added.Order);
    db.Records.push_back(std::move(added));
    ++db.NextOrder;
    db.Changed = true;
    target = &db.Records.back();
  } else {
    const std::optional<std::size_t> index = FindRecord(record->RecordID);
    if (!index) return SYNCERR_NOT_FOUND;
    target = &db.Records[*index];
    const std::span<const std::uint8_t> stored = BytesOf(*target);
    // Writing back the same content does not mark the database as changed. The dirty flag belongs
    // to the comparison, so a record that was not dirty before counts as changed even when its
    // bytes are equal.
    if (target->Attributes != attributes || target->Category != category ||
        !std::equal(stored.begin(), stored.end(), bytes.begin(), bytes.end())) {
      db.Changed = true;
      // The new bytes are stored before the old ones are released: if memory runs out in Add, the
      // record still points to its old bytes. The old place is copied first because the next line
      // overwrites it.
      const TPlace old = target->Place;
      target->Place = db.Bytes.Add(bytes);
      db.Bytes.Release(old);
      // Compaction changes the places inside the records but moves no record in the list, so the
      // target pointer stays good for the lines below.
      db.Bytes.CompactIfWasteful(db.Records);
    }
  }
  target->Attributes = attributes;
  target->Category = category;
  // This is how the caller learns the ID of a new record; for an existing one the value stays the
  // same.
  record->RecordID = static_cast<std::int32_t>(target->ID);
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::DeleteRecord(TRawRecordInfo* record) {
  if (record == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckWritable(record->FileHandle)) return code;
  const std::optional<std::size_t> index = FindRecord(record->RecordID);
  if (!index) return SYNCERR_NOT_FOUND;
  // The record is taken out at once and not merely marked with the delete attribute, so a later
  // purge has nothing to do for it.
  RemoveRecordAt(*index);
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::ReadAppInfo(std::uint8_t handle, TDbBlockInfo* block) {
  if (block == nullptr) return SYNCERR_BAD_PARAMETER;
  // Set first, so that each failure below reports no bytes read.
  block->BytesRead = 0;
  if (const std::int32_t code = CheckHandle(handle)) return code;
  const TPdbBytes& appInfo = open_->Header.AppInfo;
  if (appInfo.empty()) return SYNCERR_NOT_FOUND;
  // The size is compared before the pointer is looked at, so a caller with no buffer and a size of
  // 0 is told that the buffer is too small.
  if (appInfo.size() > block->BufferSize) return SYNCERR_BUFFER_TOO_SMALL;
  if (block->Buffer == nullptr) return SYNCERR_BAD_PARAMETER;
  std::copy(appInfo.begin(), appInfo.end(), block->Buffer);
  block->BytesRead = static_cast<std::uint16_t>(appInfo.size());
  return SYNCERR_NONE;
}

std::int32_t THandheldSimulator::WriteAppInfo(std::uint8_t handle, TDbBlockInfo* block) {
  if (block == nullptr) return SYNCERR_BAD_PARAMETER;
  if (const std::int32_t code = CheckWritable(handle)) return code;
  if (block->BufferSize > 0 && block->Buffer == nullptr) return SYNCERR_BAD_PARAMETER;
  // A block of no bytes leaves the database without one.
  TPdbBytes appInfo = CopyOf(block->Buffer, block->BufferSize);
  // The comparison has to come before the move below, which replaces the old block.
  if (appInfo != open_->Header.AppInfo) open_->Changed = true;
  open_->Header.AppInfo = std::move(appInfo);
  return SYNCERR_NONE;
}

// --- Helpers ---

std::int32_t THandheldSimulator::CheckHandle(std::uint8_t handle) const {
  // No open database and a handle that does not match are told apart, so a stale handle gives a
  // different code after another open than after a close.
  if (!open_) return SYNCERR_NONE_OPEN;
  return handle == open_->Handle ? SYNCERR_NONE : SYNCERR_BAD_ARGUMENT;
}

std::int32_t THandheldSimulator::CheckWritable(std::uint8_t handle) const {
  // A wrong handle is reported before the lack of write access, which is a matter of the open
  // database alone.
  if (const std::int32_t code = CheckHandle(handle)) return code;
  return open_->Writable ? SYNCERR_NONE : SYNCERR_READ_ONLY;
}

std::uint8_t THandheldSimulator::NextHandle() {
  // Each open gets another handle than the one before, so that a stale handle is refused.
  if (++lastHandle_ == 0) lastHandle_ = 1;
  return lastHandle_;
}

std::uint32_t THandheldSimulator::NextRecordID() {
  // The seed is part of the header, so it is saved at the close and the search goes on from there
  // at the next open.
  std::uint32_t& seed = open_->Header.UniqueIDSeed;
  std::uint32_t id = seed;
  // At most 65535 IDs are in use, so a free one is found among the next 65536.
  while (id == 0 || id > pdbMaxRecordID || open_->Orders.Contains(id)) {
    // Anything outside the allowed range restarts at 1. When the highest ID has just been given,
    // the seed lies one above it, and the next call wraps here.
    id = (id == 0 || id >= pdbMaxRecordID) ? 1 : id + 1;
  }
  seed = id + 1;
  return id;
}

std::optional<std::size_t> THandheldSimulator::FindRecord(std::int32_t id) const {
  // This also keeps 0 out of the lookup, where it marks an empty slot.
  if (id <= 0 || static_cast<std::uint32_t>(id) > pdbMaxRecordID) return std::nullopt;
  const std::optional<std::uint64_t> found = open_->Orders.Find(static_cast<std::uint32_t>(id));
  if (!found) return std::nullopt;
  const std::uint64_t order = *found;
  const std::deque<TRecord>& records = open_->Records;
  // Where no record between the first one and it was deleted, the orders count the places; else
  // they still rise along the records.
  const std::uint64_t guess = order - records.front().Order;
  // With orders 0, 1, 3 and 4 left after a deletion, order 1 is found at its guess. Order 3
  // guesses index 3, finds order 4 there and goes on to the binary search, which gives index 2. A
  // deletion at the front does no harm, as the guess is counted from the first record's order.
  if (guess < records.size() && records[static_cast<std::size_t>(guess)].Order == order) {
    return static_cast<std::size_t>(guess);
  }
  const auto at = std::lower_bound(records.begin(), records.end(), order,
                                   [](const TRecord& r, std::uint64_t o) { return r.Order < o; });
  // The order came from the table, so a record with it exists and the search ends exactly on it.
  return static_cast<std::size_t>(at - records.begin());
}

std::span<const std::uint8_t> THandheldSimulator::BytesOf(const TRecord& record) {
  // The first request may read from the file and throw. The span points into the store and must be
  // used before the store is changed.
  return open_->Bytes.Bytes(record.Place);
}

void THandheldSimulator::RemoveRecordAt(std::size_t index) {
  TOpenDatabase& db = *open_;
  const TRecord& record = db.Records[index];
  // The lookup and the bytes are released while the reference is still good; the erase below ends
  // the record it names.
  db.Orders.Erase(record.ID);
  db.Bytes.Release(record.Place);
  db.Records.erase(db.Records.begin() + static_cast<std::ptrdiff_t>(index));
  db.Changed = true;
  // The records behind move down one place, and the reading position with them.
  if (index < db.NextIndex) --db.NextIndex;
  db.Bytes.CompactIfWasteful(db.Records);
}

std::int32_t THandheldSimulator::Deliver(std::size_t index, TRawRecordInfo* record) {
  const TRecord& stored = open_->Records[index];
  const std::span<const std::uint8_t> bytes = BytesOf(stored);
  // The fields are filled before the buffer is checked, so a caller whose buffer is too small
  // learns the needed size from RecordSize and can try again with a larger one.
  record->RecordID = static_cast<std::int32_t>(stored.ID);
  record->RecordIndex = static_cast<std::uint16_t>(index);
  record->Attributes = stored.Attributes;
  record->CategoryID = stored.Category;
  record->RecordSize = static_cast<std::uint32_t>(bytes.size());
  if (bytes.size() > record->BufferSize) return SYNCERR_BUFFER_TOO_SMALL;
  // A record of no bytes is delivered even without a buffer.
  if (!bytes.empty() && record->Buffer == nullptr) return SYNCERR_BAD_PARAMETER;
  std::copy(bytes.begin(), bytes.end(), record->Buffer);
  return SYNCERR_NONE;
}

// --- The records' bytes ---

namespace {
// Windows of a file and blocks of written records' bytes are of this size (a block, of the size
// of a larger record): small enough that the heaps of both targets give memory that was let go
// back to the next one instead of mapping new memory for each.
constexpr std::size_t kBlockSize = std::size_t{256} << 10;
}  // namespace

std::vector<THandheldSimulator::TPlace> THandheldSimulator::TRecordBytes::TakeFile(
    std::ifstream file, const std::vector<TPdbRecordPlace>& records) {
  // Places handed out earlier mean nothing after this, since the blocks they point to are gone.
  Clear();
  std::vector<TPlace> places(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A record of no bytes keeps the default place and belongs to no window.
    if (records[i].Size == 0) continue;
    // Records follow each other in the file: a window takes them until it reaches its size.
    if (blocks_.empty() || blocks_.back().Used >= kBlockSize) {
      // With records of 100,000 bytes each, a window takes three: after two it holds 200,000,
      // still below 262,144, and after the third 300,000, so the fourth starts the next window.
      // Nothing is read yet; only the offsets are noted.
      TBlock window;
      window.FileOffset = records[i].Offset;
      blocks_.push_back(std::move(window));
    }
    TBlock& window = blocks_.back();
    places[i] = {static_cast<std::uint32_t>(blocks_.size() - 1),
                 static_cast<std::uint32_t>(records[i].Size),
                 records[i].Offset - window.FileOffset};
    window.Used = places[i].Offset + records[i].Size;
    ++window.Records;
  }
  // From here on, block indexes below this number are windows of the file, and those from it
  // upward hold written records. Add, Release and the compaction tell the two apart by it.
  windows_ = blocks_.size();
  if (windows_ > 0) file_ = std::move(file);
  return places;
}

void THandheldSimulator::TRecordBytes::Read(TBlock& window) {
  window.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(window.Used);
  file_.seekg(static_cast<std::streamoff>(window.FileOffset));
  file_.read(reinterpret_cast<char*>(window.Bytes.get()),
             static_cast<std::streamsize>(window.Used));
  if (!file_ || static_cast<std::size_t>(file_.gcount()) != window.Used) {
    // The half-filled memory is dropped so that a later request reads again instead of handing it
    // out, and the stream's error state is cleared so that this reading can work.
    window.Bytes.reset();
    file_.clear();
    throw EPdbError("The database's file no longer holds its records");
  }
}

THandheldSimulator::TPlace THandheldSimulator::TRecordBytes::Add(
    std::span<const std::uint8_t> bytes) {
  // The default place has size 0, which Release and Bytes take as nothing stored.
  if (bytes.empty()) return {};
  // The first test keeps bytes from being added to a window and guards the access to the last
  // block. Only the last block is filled; space left over in an earlier one stays unused until a
  // compaction.
  if (blocks_.size() == windows_ || blocks_.back().Capacity - blocks_.back().Used < bytes.size()) {
    TBlock block;
    // A record larger than the usual size gets a block made to measure: one of 300,000 bytes fills
    // its block entirely, and the next record starts another.
    block.Capacity = std::max(kBlockSize, bytes.size());
    block.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(block.Capacity);
    blocks_.push_back(std::move(block));
    writtenCapacity_ += blocks_.back().Capacity;
  }
  TBlock& block = blocks_.back();
  const TPlace place{static_cast<std::uint32_t>(blocks_.size() - 1),
                     static_cast<std::uint32_t>(bytes.size()), block.Used};
  std::copy(bytes.begin(), bytes.end(), block.Bytes.get() + block.Used);
  block.Used += bytes.size();
  ++block.Records;
  writtenUsed_ += bytes.size();
  return place;
}

void THandheldSimulator::TRecordBytes::Release(const TPlace& place) {
  if (place.Size == 0) return;
  TBlock& block = blocks_[place.Block];
  const bool window = place.Block < windows_;
  if (!window) writtenUsed_ -= place.Size;
  // A block's memory is held until its last record is gone, since the others still point into it.
  if (--block.Records > 0) return;
  if (!window && place.Block + 1 == blocks_.size()) {
    block.Used = 0;  // the block being filled is filled again from its start
    return;
  }
  writtenCapacity_ -= block.Capacity;
  // The emptied block stays in the list as a blank entry. Removing it would shift the indexes that
  // other records' places hold.
  block = TBlock{};
}

std::span<const std::uint8_t> THandheldSimulator::TRecordBytes::Bytes(const TPlace& place) {
  if (place.Size == 0) return {};
  TBlock& block = blocks_[place.Block];
  // Only a window can lack its bytes, since written blocks get their memory when they are made. A
  // window is read whole, so its other records then come without another read.
  if (!block.Bytes) Read(block);
  return {block.Bytes.get() + place.Offset, place.Size};
}

void THandheldSimulator::TRecordBytes::ReadAll() {
  for (std::size_t i = 0; i < windows_; ++i) {
    // Windows whose records have all been released are skipped, as nothing will ask for them
    // again. After this the store can do without the file.
    if (blocks_[i].Records > 0 && !blocks_[i].Bytes) Read(blocks_[i]);
  }
  file_.close();
}

void THandheldSimulator::TRecordBytes::Clear() {
  // The caller must drop all records as well, because their places refer to these blocks.
  blocks_.clear();
  windows_ = 0;
  writtenCapacity_ = 0;
  writtenUsed_ = 0;
  file_.close();
}

void THandheldSimulator::TRecordBytes::CompactIfWasteful(std::deque<TRecord>& records) {
  // With 100 KB in use, the limit is 712 KB: two blocks of 256 KB are kept, while a third, making
  // 768 KB, starts the copying. The fixed part spares small databases from being copied again and
  // again.
  if (writtenCapacity_ <= 2 * writtenUsed_ + 2 * kBlockSize) return;
  // The old blocks live until the end of the function, so the bytes can be copied from them while
  // new blocks are being filled.
  std::vector<TBlock> old = std::move(blocks_);
  blocks_.clear();
  // Add counts both totals up again as it copies, so they have to start from 0.
  writtenCapacity_ = 0;
  writtenUsed_ = 0;
  // The windows keep their places; the written records' bytes are copied into new blocks.
  for (std::size_t i = 0; i < windows_; ++i) blocks_.push_back(std::move(old[i]));
  for (TRecord& record : records) {
    // A copy is needed, as the record's own place is overwritten by the new one.
    const TPlace place = record.Place;
    if (place.Size > 0 && place.Block >= windows_) {
      record.Place = Add({old[place.Block].Bytes.get() + place.Offset, place.Size});
    }
  }
}

// --- The records' orders by their IDs ---

const THandheldSimulator::TOrders::TSlot* THandheldSimulator::TOrders::Slot(
    std::uint32_t id) const {
  if (slots_.empty()) return nullptr;
  // The number of slots is a power of two, so the mask takes the remainder. With 16 slots, ID 35
  // starts at slot 3; if ID 19 is there already, the search goes on to slot 4. It passes over
  // erased marks and ends at an empty slot, which exists because at most half are taken.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = id & mask; slots_[slot].ID != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].ID == id) return &slots_[slot];
  }
  return nullptr;
}

std::optional<std::uint64_t> THandheldSimulator::TOrders::Find(std::uint32_t id) const {
  const TSlot* slot = Slot(id);
  if (slot == nullptr) return std::nullopt;
  return slot->Order;
}

void THandheldSimulator::TOrders::Insert(std::uint32_t id, std::uint64_t order) {
  // Entries and marks take at most half the slots; a table built anew has none of the marks.
  if (2 * (count_ + erased_ + 1) > slots_.size()) {
    std::vector<TSlot> old = std::move(slots_);
    std::size_t size = 16;
    while (size < 4 * (count_ + 1)) size *= 2;
    slots_.assign(size, TSlot{});
    // The refilling below counts each entry again, and the marks are left behind with the old
    // slots.
    count_ = 0;
    erased_ = 0;
    for (const TSlot& entry : old) {
      if (entry.ID != 0 && entry.ID != kErased) Insert(entry.ID, entry.Order);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = id & mask;
  while (slots_[slot].ID != 0 && slots_[slot].ID != kErased) slot = (slot + 1) & mask;
  // A mark on the way is used again, which turns it back into an entry. The ID is not searched for
  // first, so it must be new to the table; otherwise it would stand there twice.
  if (slots_[slot].ID == kErased) --erased_;
  slots_[slot] = {id, order};
  ++count_;
}

void THandheldSimulator::TOrders::Erase(std::uint32_t id) {
  TSlot* slot = const_cast<TSlot*>(Slot(id));
  if (slot == nullptr) return;
  // The slot is marked and not emptied, because an empty slot ends a search. With ID 19 in slot 3
  // and ID 35 pushed on to slot 4, emptying slot 3 would hide 35.
  slot->ID = kErased;
  --count_;
  ++erased_;
}

void THandheldSimulator::TOrders::Clear() {
  // Without slots every lookup finds nothing, and the next Insert builds a table of 16.
  slots_.clear();
  count_ = 0;
  erased_ = 0;
}

// --- The free functions ---

namespace SimulatedSyncMgr {

namespace {
// The simulator that the functions below talk to; it is not owned, and null means that none is
// installed.
THandheldSimulator* current = nullptr;

template <typename Call>
std::int32_t Forward(Call call) noexcept {
  // Without a simulator the call is answered as if the Sync Manager were not started, and it is
  // logged nowhere.
  return current == nullptr ? SYNCERR_NOT_INITIALIZED : call(*current);
}
}  // namespace

THandheldSimulator* SetHandheld(THandheldSimulator* handheld) noexcept {
  // The former simulator is returned so that the caller can put it back. Destroying a simulator
  // does not uninstall it, so another one or null must be set before it goes.
  return std::exchange(current, handheld);
}

THandheldSimulator* Handheld() noexcept {
  return current;
}

std::int32_t KVR_CDECL SyncRegisterConduit(std::uint32_t* conduitHandle) {
  // This function and those below hand their arguments on unchanged. The checks for null pointers
  // and handles are made by the simulator's methods, and results written through the pointers go
  // straight to the caller.
  return Forward([&](THandheldSimulator& h) { return h.SyncRegisterConduit(conduitHandle); });
}
std::int32_t KVR_CDECL SyncUnRegisterConduit(std::uint32_t conduitHandle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncUnRegisterConduit(conduitHandle); });
}
std::int32_t KVR_CDECL SyncOpenDB(const char* name, std::int32_t cardNum, std::uint8_t* handle,
                                  std::uint8_t openMode) {
  return Forward(
      [&](THandheldSimulator& h) { return h.SyncOpenDB(name, cardNum, handle, openMode); });
}
std::int32_t KVR_CDECL SyncCloseDB(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncCloseDB(handle); });
}
std::int32_t KVR_CDECL SyncDeleteDB(const char* name, std::int32_t cardNum) {
  return Forward([&](THandheldSimulator& h) { return h.SyncDeleteDB(name, cardNum); });
}
std::int32_t KVR_CDECL SyncCreateDB(TDbCreateInfo* info) {
  return Forward([&](THandheldSimulator& h) { return h.SyncCreateDB(info); });
}
std::int32_t KVR_CDECL SyncGetDBRecordCount(std::uint8_t handle, std::uint16_t* count) {
  return Forward([&](THandheldSimulator& h) { return h.SyncGetDBRecordCount(handle, count); });
}
std::int32_t KVR_CDECL SyncResetRecordIndex(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncResetRecordIndex(handle); });
}
std::int32_t KVR_CDECL SyncPurgeAllRecs(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncPurgeAllRecs(handle); });
}
std::int32_t KVR_CDECL SyncPurgeDeletedRecs(std::uint8_t handle) {
  return Forward([&](THandheldSimulator& h) { return h.SyncPurgeDeletedRecs(handle); });
}
std::int32_t KVR_CDECL SyncReadRecordByIndex(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadRecordByIndex(record); });
}
std::int32_t KVR_CDECL SyncReadRecordById(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadRecordById(record); });
}
std::int32_t KVR_CDECL SyncReadNextRecInCategory(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadNextRecInCategory(record); });
}
std::int32_t KVR_CDECL SyncReadNextModifiedRecInCategory(TRawRecordInfo* record) {
  return Forward(
      [&](THandheldSimulator& h) { return h.SyncReadNextModifiedRecInCategory(record); });
}
std::int32_t KVR_CDECL SyncReadNextModifiedRec(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadNextModifiedRec(record); });
}
std::int32_t KVR_CDECL SyncWriteRec(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncWriteRec(record); });
}
std::int32_t KVR_CDECL SyncDeleteRec(TRawRecordInfo* record) {
  return Forward([&](THandheldSimulator& h) { return h.SyncDeleteRec(record); });
}
std::int32_t KVR_CDECL SyncReadDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Forward([&](THandheldSimulator& h) { return h.SyncReadDBAppInfoBlock(handle, block); });
}
std::int32_t KVR_CDECL SyncWriteDBAppInfoBlock(std::uint8_t handle, TDbBlockInfo* block) {
  return Forward([&](THandheldSimulator& h) { return h.SyncWriteDBAppInfoBlock(handle, block); });
}
std::int32_t KVR_CDECL SyncYieldCycles(std::uint16_t maxMilliseconds) {
  return Forward([&](THandheldSimulator& h) { return h.SyncYieldCycles(maxMilliseconds); });
}

}  // namespace SimulatedSyncMgr
