// A conduit library made for the tests of the host program: the entry of a conduit library and
// this project's conduit component and exports, with settings of its own (creator
// KVR_TEST_CREATOR, priority KVR_TEST_PRIORITY) in place of the news data module. Its HotSync
// writes a start entry, a line and an end entry to the HotSync log, shows one progress text and
// writes the database "Test" + creator on the handheld anew, holding one record: the line's text
// and a zero byte. Its configuration answers the sync type 3 as a default.

#include <cstdint>
#include <cstring>
#include <string>

#include "conduit/hskBaseClasses.h"
#include "conduit/hskPalmComp.h"
#include "os/LibraryMain.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/PalmLibraries.h"
#include "palmlibs/hskSyncMgr.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

namespace {

constexpr const char* kCreator = KVR_TEST_CREATOR;

// Converted while the library's static objects are constructed, so that the start-up, which
// reads it, shows that it runs after them (it would read 0 before).
const std::int32_t kPriority = StrToInt(KVR_TEST_PRIORITY);

// The line that a HotSync writes, also the text of the record.
std::string Line() {
  return std::string("Test conduit ") + kCreator + " ran: Móvel";
}

ThskPalmComponent* component = nullptr;

std::uint32_t CodeOf(const char* fourCharacters) {
  std::uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = code << 8 | static_cast<unsigned char>(fourCharacters[i]);
  return code;
}

void WriteDatabase() {
  std::uint32_t conduit = 0;
  CheckSyncError(SyncRegisterConduit(&conduit));
  const scope_exit unregister([conduit] { SyncUnRegisterConduit(conduit); });
  const std::string name = std::string("Test") + kCreator;
  const std::int32_t deleted = SyncDeleteDB(name.c_str(), 0);
  if (deleted != SYNCERR_NOT_FOUND) CheckSyncError(deleted);
  TDbCreateInfo create{};
  create.Creator = CodeOf(kCreator);
  create.DbType = CodeOf("DATA");
  create.Version = 1;
  std::strncpy(create.Name, name.c_str(), sizeof create.Name - 1);
  CheckSyncError(SyncCreateDB(&create));
  std::string bytes = Line() + '\0';
  TRawRecordInfo record{};
  record.FileHandle = create.FileHandle;
  record.RecordSize = static_cast<std::uint32_t>(bytes.size());
  record.BufferSize = static_cast<std::uint16_t>(bytes.size());
  record.Buffer = reinterpret_cast<std::uint8_t*>(bytes.data());
  const std::int32_t written = SyncWriteRec(&record);
  SyncCloseDB(create.FileHandle);
  CheckSyncError(written);
}

void CreateDataModule() {
  component = new ThskPalmComponent(nullptr);
  component->SetConduitName(std::string("Test conduit ") + kCreator);
  component->SetConduitVersion("1.2");
  component->SetPriority(kPriority);
  component->SetDirectory(std::string("Test") + kCreator);
  component->SetCreatorFile(std::string("Test") + kCreator + ".dat");
  component->SetInformation("Conduit de teste");
  component->SetRemoteFile(std::string("Test") + kCreator + ".prc");
  component->SetCreatorID(kCreator);
  component->OnExecConduit = [](const ThskSyncProperties*) {
    HotSyncLog("", slSyncStarted, true);
    GetPalmComponent().ShowProgress(std::string("Progress of ") + kCreator);
    HotSyncLog(Line(), slText, false);
    WriteDatabase();
    HotSyncLog(GetPalmConduitName(), slSyncFinished, false);
  };
  component->OnConfigConduit = [](ThskCfgConduitInfo& data) {
    data.NewSyncType = 3;
    data.SyncPreference = 1;
  };
}

void FreeDataModule() noexcept {
  delete component;
  component = nullptr;
}

constexpr TConduitLibraryParts kParts{&CreateDataModule, &FreeDataModule, &FreeSingletonList};

}  // namespace

bool os::LibraryStartUp() noexcept {
  return StartConduitLibrary(kParts);
}

void os::LibraryCloseDown(bool processEnding) noexcept {
  StopConduitLibrary(kParts, processEnding);
}
