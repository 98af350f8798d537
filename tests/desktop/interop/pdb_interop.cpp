// The simulator's side of the interoperability check with another reader and writer of Palm
// databases (pdb_interop.pl, over Debian's Palm::PDB).
//
//   pdb_interop write FOLDER       makes one database in FOLDER through the Sync Manager
//                                  operations and prints what any reader must find in its file;
//   pdb_interop read FOLDER NAME   reads the database NAME through the Sync Manager operations
//                                  and prints what it found.
//
// Both print the dump that pdb_interop.pl prints for a file, so that the two can be compared
// line for line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "desktop/PdbFile.h"

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}
std::string Hex(const TPdbBytes& bytes) {
  return Hex(bytes.data(), bytes.size());
}
std::string Hex(const std::string& text) {
  return Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The header fields beyond the dates, the blocks and the records.
void Print(const TPdbDatabase& dump) {
  std::printf("name %s\n", Hex(dump.Name).c_str());
  std::printf("type %s\n", PdbCodeText(dump.Type).c_str());
  std::printf("creator %s\n", PdbCodeText(dump.Creator).c_str());
  std::printf("attributes %u\n", unsigned{dump.Attributes});
  std::printf("version %u\n", unsigned{dump.Version});
  std::printf("modnum %lu\n", static_cast<unsigned long>(dump.ModificationNumber));
  std::printf("seed %lu\n", static_cast<unsigned long>(dump.UniqueIDSeed));
  std::printf("appinfo %s\n", Hex(dump.AppInfo).c_str());
  std::printf("sortinfo %s\n", Hex(dump.SortInfo).c_str());
  for (const TPdbRecord& r : dump.Records) {
    std::string flags;
    for (const auto& [bit, flag] : {std::pair{pdbRecAttrDelete, "Delete"},
                                    {pdbRecAttrDirty, "Dirty"},
                                    {pdbRecAttrBusy, "Busy"},
                                    {pdbRecAttrSecret, "Secret"}}) {
      if (r.Attributes & bit) flags.append(flags.empty() ? "" : ",").append(flag);
    }
    // A deleted or busy record's low bits hold its archive flag, not a category.
    std::string category = std::to_string(r.Category);
    if (r.Attributes & (pdbRecAttrDelete | pdbRecAttrBusy)) {
      category = (r.Category & 0x08) ? "archive" : "-";
    }
    std::printf("record id=%lu flags=%s category=%s data=%s\n", static_cast<unsigned long>(r.ID),
                flags.empty() ? "none" : flags.c_str(), category.c_str(), Hex(r.Bytes).c_str());
  }
}

bool Check(std::int32_t code, const char* what) {
  if (code != 0) std::fprintf(stderr, "%s answered %ld\n", what, static_cast<long>(code));
  return code == 0;
}

int Write(const std::string& folder) {
  THandheldSimulator handheld(folder);
  TPdbDatabase dump;
  dump.Name = "Kvr Notícias/1";
  dump.Type = PdbCode("DATA");
  dump.Creator = PdbCode("KVRA");
  dump.Attributes = pdbAttrBackup | pdbAttrCopyPrevention;
  dump.Version = 3;
  dump.AppInfo = {0x00, 0x01, 'c', 'f', 'g', 0xE9, 0xFF};

  TDbCreateInfo info{};
  info.Creator = dump.Creator;
  info.DbType = dump.Type;
  info.Flags = dump.Attributes;
  info.Version = dump.Version;
  std::memcpy(info.Name, dump.Name.data(), dump.Name.size());
  if (!Check(handheld.SyncCreateDB(&info), "SyncCreateDB")) return 1;

  auto write = [&](std::int32_t id, TPdbBytes bytes, std::uint16_t category,
                   std::uint8_t attributes) -> std::int32_t {
    TRawRecordInfo record{};
    record.FileHandle = info.FileHandle;
    record.RecordID = id;
    record.Attributes = attributes;
    record.CategoryID = category;
    record.RecordSize = static_cast<std::uint32_t>(bytes.size());
    record.BufferSize = static_cast<std::uint16_t>(bytes.size());
    record.Buffer = bytes.data();
    return Check(handheld.SyncWriteRec(&record), "SyncWriteRec") ? record.RecordID : 0;
  };
  TPdbBytes every(256);
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i);
  const std::int32_t news = write(0, {'1', 0, 0, 'a', 'b', 'c', 0, 0, 0, 'x', 0}, 3, 0);
  const std::int32_t gone = write(0, {'g', 'o', 'n', 'e'}, 1, 0);
  const std::int32_t secret = write(0, {'s'}, 15, pdbRecAttrSecret);
  const std::int32_t empty = write(0, {}, 0, 0);
  const std::int32_t bytes = write(0, every, 0x1E, 0);  // the category's low four bits: 14
  const std::int32_t busy = write(0, {'b'}, 0, pdbRecAttrBusy | pdbRecAttrDirty);
  const std::int32_t archived = write(0, {'a'}, 0x08, pdbRecAttrDelete);
  write(news, {'n', 'e', 'w', 0}, 4, 0);
  TRawRecordInfo removal{};
  removal.FileHandle = info.FileHandle;
  removal.RecordID = gone;
  if (!Check(handheld.SyncDeleteRec(&removal), "SyncDeleteRec")) return 1;
  TDbBlockInfo block{};
  block.BufferSize = block.BytesRead = static_cast<std::uint16_t>(dump.AppInfo.size());
  block.Buffer = dump.AppInfo.data();
  if (!Check(handheld.SyncWriteDBAppInfoBlock(info.FileHandle, &block), "SyncWriteAppInfo")) {
    return 1;
  }
  if (!Check(handheld.SyncCloseDB(info.FileHandle), "SyncCloseDB")) return 1;
  if (news == 0 || gone == 0 || secret == 0 || empty == 0 || bytes == 0 || busy == 0 ||
      archived == 0) {
    return 1;
  }

  // What the file holds: every written record is dirty; the creation was modification 0 and the
  // close the first; the seed stands after the seven IDs handed out.
  auto id = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  dump.ModificationNumber = 1;
  dump.UniqueIDSeed = kFirstRecordID + 7;
  dump.Records = {
      {pdbRecAttrDirty, 4, id(news), {'n', 'e', 'w', 0}},
      {pdbRecAttrSecret | pdbRecAttrDirty, 15, id(secret), {'s'}},
      {pdbRecAttrDirty, 0, id(empty), {}},
      {pdbRecAttrDirty, 14, id(bytes), every},
      {pdbRecAttrBusy | pdbRecAttrDirty, 0, id(busy), {'b'}},
      {pdbRecAttrDelete | pdbRecAttrDirty, 8, id(archived), {'a'}},
  };
  Print(dump);
  return 0;
}

int Read(const std::string& folder, const std::string& name) {
  THandheldSimulator handheld(folder);
  std::uint8_t handle = 0;
  if (!Check(handheld.SyncOpenDB(name.c_str(), 0, &handle, eDbRead | eDbShowSecret),
             "SyncOpenDB")) {
    return 1;
  }
  // The header's fields are not among what the Sync Manager operations tell: they come from the
  // file; the AppInfo block and the records from the operations.
  TPdbDatabase dump = [&] {
    std::FILE* file = std::fopen(handheld.DatabasePath(name).c_str(), "rb");
    TPdbBytes bytes;
    if (file != nullptr) {
      for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
      std::fclose(file);
    }
    return ReadPdb(bytes);
  }();
  dump.AppInfo.clear();
  dump.Records.clear();

  std::vector<std::uint8_t> buffer(SYNC_READ_BUFFER_SIZE);
  TDbBlockInfo block{};
  block.BufferSize = SYNC_READ_BUFFER_SIZE;
  block.Buffer = buffer.data();
  if (handheld.SyncReadDBAppInfoBlock(handle, &block) == 0) {
    dump.AppInfo.assign(buffer.data(), buffer.data() + block.BytesRead);
  }
  std::uint16_t count = 0;
  if (!Check(handheld.SyncGetDBRecordCount(handle, &count), "SyncGetDBRecordCount")) return 1;
  for (std::uint16_t i = 0; i < count; ++i) {
    TRawRecordInfo record{};
    record.FileHandle = handle;
    record.RecordIndex = i;
    record.BufferSize = SYNC_READ_BUFFER_SIZE;
    record.Buffer = buffer.data();
    if (!Check(handheld.SyncReadRecordByIndex(&record), "SyncReadRecordByIndex")) return 1;
    dump.Records.push_back({record.Attributes, static_cast<std::uint8_t>(record.CategoryID),
                            static_cast<std::uint32_t>(record.RecordID),
                            TPdbBytes(buffer.data(), buffer.data() + record.RecordSize)});
  }
  if (!Check(handheld.SyncCloseDB(handle), "SyncCloseDB")) return 1;
  Print(dump);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return Write(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "read") == 0) return Read(argv[2], argv[3]);
    std::fprintf(stderr, "usage: pdb_interop write FOLDER | read FOLDER NAME\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pdb_interop: %s\n", e.what());
    return 1;
  }
}
