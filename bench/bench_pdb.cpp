// The handheld simulator on a database of 50,000 news-sized records (1 to 2 KB each):
// - read: opened and every record read by its index, against one read of its file;
// - write: its file written when it is closed after every record was written into it, against
//   one write of the same number of bytes;
// - delete: every record deleted by its ID from the front, as a table empties itself, 50,000
//   records against 12,500, each run starting with the database out of the processor's caches:
//   the time grows with the number of records.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "desktop/HandheldSimulator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 50000;

// A news record: six texts, each followed by a zero byte, the fifth of 1 to 2 KB.
std::vector<std::uint8_t> NewsRecord(int n) {
  std::string texts = "27/12/2006";
  texts += '\0';
  texts += "Cardiologia";
  texts += '\0';
  texts += '\0';
  texts += "Notícia " + std::to_string(n) + " sobre saúde pública";
  texts += '\0';
  texts += std::string(1024 + static_cast<std::size_t>(n * 7919 % 1024), 'x');
  texts += '\0';
  texts += "Rev. Saúde Pública";
  texts += '\0';
  return {texts.begin(), texts.end()};
}

void Check(std::int32_t result, const char* what) {
  if (result != SYNCERR_NONE)
    bench::Fail(std::string(what) + " answered " + std::to_string(result));
}

std::uint8_t Create(THandheldSimulator& handheld, const char* name) {
  TDbCreateInfo info{};
  info.Creator = PdbCode("KVRA");
  info.DbType = PdbCode("DATA");
  info.Version = 256;
  std::strncpy(info.Name, name, sizeof info.Name - 1);
  Check(handheld.SyncCreateDB(&info), "SyncCreateDB");
  return info.FileHandle;
}

std::uint8_t Open(THandheldSimulator& handheld, const char* name) {
  std::uint8_t handle = 0;
  Check(handheld.SyncOpenDB(name, 0, &handle, eDbRead | eDbWrite), "SyncOpenDB");
  return handle;
}

void WriteRecords(THandheldSimulator& handheld, std::uint8_t handle,
                  const std::vector<std::vector<std::uint8_t>>& records) {
  for (const std::vector<std::uint8_t>& bytes : records) {
    TRawRecordInfo info{};
    info.FileHandle = handle;
    info.RecordSize = static_cast<std::uint32_t>(bytes.size());
    info.BufferSize = static_cast<std::uint16_t>(bytes.size());
    info.Buffer = const_cast<std::uint8_t*>(bytes.data());
    Check(handheld.SyncWriteRec(&info), "SyncWriteRec");
  }
}

// Reads the records by index; gives the number of bytes read.
std::size_t ReadRecords(THandheldSimulator& handheld, std::uint8_t handle, int count) {
  std::vector<std::uint8_t> buffer(0xFFFF);
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    TRawRecordInfo info{};
    info.FileHandle = handle;
    info.RecordIndex = static_cast<std::uint16_t>(i);
    info.BufferSize = static_cast<std::uint16_t>(buffer.size());
    info.Buffer = buffer.data();
    Check(handheld.SyncReadRecordByIndex(&info), "SyncReadRecordByIndex");
    bytes += info.RecordSize;
  }
  return bytes;
}

// Deletes the open database's records by their IDs, front to back, as emptying it from the
// front does.
void DeleteFromTheFront(THandheldSimulator& handheld, std::uint8_t handle,
                        const std::vector<std::uint32_t>& ids) {
  for (const std::uint32_t id : ids) {
    TRawRecordInfo victim{};
    victim.FileHandle = handle;
    victim.RecordID = static_cast<std::int32_t>(id);
    Check(handheld.SyncDeleteRec(&victim), "SyncDeleteRec");
  }
  std::uint16_t left = 1;
  Check(handheld.SyncGetDBRecordCount(handle, &left), "SyncGetDBRecordCount");
  if (left != 0) bench::Fail("records are left after deleting every one");
}

// The IDs of a database file's records, in their order.
std::vector<std::uint32_t> RecordIDs(const std::string& path) {
  const bench::FileBytes file = bench::ReadWhole(path);
  std::vector<std::uint32_t> ids;
  const TPdbDatabase database =
      ReadPdb({reinterpret_cast<const std::uint8_t*>(file.data.get()), file.size});
  for (const TPdbRecord& record : database.Records) ids.push_back(record.ID);
  return ids;
}

// Writes over more memory than the processor's caches hold, so that a run starts with the
// database's bytes out of them whatever its size: a database of 12,500 records would fit.
void LeaveTheCaches() {
  static std::vector<std::uint8_t> scratch(std::size_t{128} << 20);
  for (std::size_t i = 0; i < scratch.size(); i += 64) ++scratch[i];
}

// A database of `count` records in the folder, written by the simulator, and a copy of its file.
void MakeDatabase(const std::string& folder, const char* name, int count,
                  const std::vector<std::vector<std::uint8_t>>& records) {
  THandheldSimulator handheld(folder);
  const std::uint8_t handle = Create(handheld, name);
  WriteRecords(handheld, handle,
               std::vector<std::vector<std::uint8_t>>(records.begin(), records.begin() + count));
  Check(handheld.SyncCloseDB(handle), "SyncCloseDB");
  bench::CopyFile(handheld.DatabasePath(name), folder + "/" + name + ".saved");
}

}  // namespace

int main() {
  bench::StartProgram();
  const std::string folder = bench::WorkFolder() + "/pdb";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::vector<std::uint8_t>> records;
  for (int n = 0; n < kRecords; ++n) records.push_back(NewsRecord(n));
  MakeDatabase(folder, "Read", kRecords, records);
  MakeDatabase(folder, "Delete", kRecords, records);
  MakeDatabase(folder, "DeleteQuarter", kRecords / 4, records);

  THandheldSimulator handheld(folder);
  const std::string readPath = handheld.DatabasePath("Read");
  const std::uint64_t fileSize = fs::file_size(readPath);

  // A database left open by the deleting runs is closed before any other run, not timed.
  std::uint8_t open = 0;
  auto closeOpen = [&] {
    if (open != 0) Check(handheld.SyncCloseDB(open), "SyncCloseDB");
    open = 0;
  };

  // Reading.
  std::size_t bytesRead = 0;
  const bench::Work read{closeOpen, [&] {
                           const std::uint8_t handle = Open(handheld, "Read");
                           bytesRead += ReadRecords(handheld, handle, kRecords);
                           Check(handheld.SyncCloseDB(handle), "SyncCloseDB");
                         }};
  std::size_t floorRead = 0;
  const bench::Work oneRead{closeOpen, [&] { floorRead += bench::ReadWhole(readPath).size; }};

  // Writing: the records written into a new database before each run, not timed; the close
  // writes its file.
  const std::string written = handheld.DatabasePath("Written");
  std::uint8_t toWrite = 0;
  const bench::Work write{[&] {
                            closeOpen();
                            fs::remove(written);
                            toWrite = Create(handheld, "Written");
                            WriteRecords(handheld, toWrite, records);
                          },
                          [&] { Check(handheld.SyncCloseDB(toWrite), "SyncCloseDB"); }};
  const bench::FileBytes fileBytes = bench::ReadWhole(readPath);
  const std::string floorWritten = folder + "/floor.bin";
  const bench::Work oneWrite{
      [&] { fs::remove(floorWritten); },
      [&] { bench::WriteWhole(floorWritten, fileBytes.data.get(), fileBytes.size); }};

  // Deleting: the database restored from its copy and opened before each run, not timed.
  auto restore = [&](const char* name) {
    closeOpen();
    bench::CopyFile(folder + "/" + name + ".saved", handheld.DatabasePath(name));
    open = Open(handheld, name);
    LeaveTheCaches();
  };
  const std::vector<std::uint32_t> allIDs = RecordIDs(folder + "/Delete.saved");
  const std::vector<std::uint32_t> quarterIDs = RecordIDs(folder + "/DeleteQuarter.saved");
  const bench::Work deleteAll{[&] { restore("Delete"); },
                              [&] { DeleteFromTheFront(handheld, open, allIDs); }};
  const bench::Work deleteQuarter{[&] { restore("DeleteQuarter"); },
                                  [&] { DeleteFromTheFront(handheld, open, quarterIDs); }};

  const std::vector<double> times =
      bench::ByTurns(11, {read, oneRead, write, oneWrite, deleteAll, deleteQuarter});
  closeOpen();
  if (bytesRead == 0 || floorRead == 0) bench::Fail("nothing was read");

  const std::string size = bench::Megabytes(fileSize);
  bench::Report("pdb.read",
                "simulator: open a 50,000-record database (" + size +
                    ") and read every record; floor: one read of its file",
                bench::Milliseconds(times[0]), bench::Milliseconds(times[1]), times[0] / times[1],
                bench::AtMost(times[0] / times[1], 3.0));
  bench::Report("pdb.write",
                "simulator: close it after writing every record, which writes its file; floor: one "
                "write of " +
                    size,
                bench::Milliseconds(times[2]), bench::Milliseconds(times[3]), times[2] / times[3],
                bench::AtMost(times[2] / times[3], 2.0));
  bench::Report("pdb.delete",
                "simulator: delete every record from the front, 50,000 records; floor: 12,500 "
                "records (linear growth: 4x)",
                bench::Milliseconds(times[4]), bench::Milliseconds(times[5]), times[4] / times[5],
                bench::AtMost(times[4] / times[5], 4.4));
  return 0;
}
