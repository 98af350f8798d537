// The conduit component, the HotSync log entry and the conduit's exported entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "conduit/hskBaseClasses.h"
#include "rtl/CallingConvention.h"

class TClassRegistry;

// The host's sync-properties record: handed on to the execute event, never read here.
struct ThskSyncProperties;

#pragma pack(push, 1)

// The configuration record exchanged with the host, 352 bytes, integers least significant byte
// first.
struct ThskCfgConduitInfo {
  std::uint32_t InfoVersion;
  std::uint32_t InfoSize;
  std::uint32_t CreatorCode;
  std::uint8_t Unused[68];
  char LocalDirectory[256];
  std::int32_t PermanentSyncType;
  std::int32_t TemporarySyncType;
  std::int32_t NewSyncType;
  std::int32_t SyncPreference;
};

// The record of the older configuration entry; the library touches only the named fields.
struct TConduitPreference {
  char LocalDirectory[256];
  std::uint8_t Unused[260];
  std::int32_t SyncPreference;
  std::int32_t SyncType;
};

#pragma pack(pop)

static_assert(sizeof(ThskCfgConduitInfo) == 352);
static_assert(offsetof(ThskCfgConduitInfo, CreatorCode) == 8);
static_assert(offsetof(ThskCfgConduitInfo, LocalDirectory) == 80);
static_assert(offsetof(ThskCfgConduitInfo, PermanentSyncType) == 336);
static_assert(offsetof(ThskCfgConduitInfo, TemporarySyncType) == 340);
static_assert(offsetof(ThskCfgConduitInfo, NewSyncType) == 344);
static_assert(offsetof(ThskCfgConduitInfo, SyncPreference) == 348);
static_assert(sizeof(TConduitPreference) == 524);
static_assert(offsetof(TConduitPreference, SyncPreference) == 516);
static_assert(offsetof(TConduitPreference, SyncType) == 520);

// Events of the component.
using ThskConfigConduitProc = std::function<void(ThskCfgConduitInfo& Data)>;
// `props` is the host's record as the host handed it over (it may be null).
using ThskExecConduitProc = std::function<void(const ThskSyncProperties* props)>;
using ThskUnregisterConduitProc = std::function<void(TObject* Sender, bool& RemoveDirs)>;

// The host's progress callback: one zero-terminated text, C calling convention.
using TProgressProc = void(KVR_CDECL*)(const char* text);

// The failure of a setting of the component.
class ERegisterError : public Exception {
 public:
  using Exception::Exception;
  ~ERegisterError() override;
};

// HotSync log activity codes.
inline constexpr std::int32_t slText = -1;
inline constexpr std::int32_t slSyncStarted = 19;
inline constexpr std::int32_t slSyncFinished = 20;
inline constexpr std::int32_t slSyncAborted = 21;

class ThskPalmComponent : public ThskSingletonComponent {
 public:
  explicit ThskPalmComponent(TComponent* owner);
  ~ThskPalmComponent() override;

  // Major number in the high byte, minor in the low byte.
  std::uint16_t Version() const noexcept { return FVersion; }

  const std::string& ConduitName() const noexcept { return FConduitName; }
  void SetConduitName(std::string value) { FConduitName = std::move(value); }

  std::string ConduitVersion() const { return GetConduitVersionString(); }
  std::string GetConduitVersionString() const;
  // "major.minor", each 0 to 255; raises ERegisterError otherwise.
  void SetConduitVersion(std::string_view value);

  std::int32_t Priority() const noexcept { return FPriority; }
  // 0 to 4; raises ERegisterError otherwise.
  void SetPriority(std::int32_t value);

  const std::string& Directory() const noexcept { return FDirectory; }
  void SetDirectory(std::string value) { FDirectory = std::move(value); }
  const std::string& CreatorFile() const noexcept { return FCreatorFile; }
  void SetCreatorFile(std::string value) { FCreatorFile = std::move(value); }
  const std::string& Information() const noexcept { return FInformation; }
  void SetInformation(std::string value) { FInformation = std::move(value); }
  const std::string& RemoteFile() const noexcept { return FRemoteFile; }
  void SetRemoteFile(std::string value) { FRemoteFile = std::move(value); }

  const std::string& CreatorID() const noexcept { return FCreatorID; }
  // Four characters; also becomes DefaultCreatorID. Raises ERegisterError otherwise.
  void SetCreatorID(std::string value);

  ThskConfigConduitProc OnConfigConduit;
  ThskExecConduitProc OnExecConduit;
  TNotifyEvent OnRegisterConduit;
  ThskUnregisterConduitProc OnUnregisterConduit;

  // Stores the text and, while a HotSync runs, hands it to the host's progress callback.
  virtual void ShowProgress(const std::string& Text);
  // Raises the execute event and closes a start entry that the handler left open.
  virtual void DoExecConduit(const ThskSyncProperties* props);

  // Writes one HotSync log entry and keeps track of an open start entry.
  void AddLogEntry(const std::string& Text, std::int32_t Activity, bool TimeStamp);

  // Raises the register event, when it is assigned, with the component as sender.
  void DoRegisterConduit();
  // Raises the unregister event with a RemoveDirs that starts true, and answers it as the
  // handler left it.
  bool DoUnregisterConduit();

  // Configuration: raises the configure event with the record, or, without a handler, shows
  // the HotSync action dialog.
  void DoConfigConduit(ThskCfgConduitInfo& Data);
  // Shows the HotSync action dialog starting with the action of TemporarySyncType; OK writes
  // the chosen NewSyncType, and SyncPreference becomes 1 for "Set as Default" confirmed, else 2.
  void ShowHotSyncActionDialog(ThskCfgConduitInfo& Data);

  bool SyncLogOpen() const noexcept { return FSyncLogOpen; }
  const std::string& ProgressText() const noexcept { return FProgressText; }
  TProgressProc ProgressProc() const noexcept { return FProgressProc; }
  void SetProgressProc(TProgressProc proc) noexcept { FProgressProc = proc; }

 protected:
  // For derived classes, which register under their own class name.
  ThskPalmComponent(TComponent* owner, std::string className);

 private:
  std::int32_t FPriority = 2;
  std::string FCreatorFile;
  std::string FDirectory = "Default";
  std::string FConduitName;
  std::string FCreatorID = "STRT";
  std::string FInformation;
  std::uint16_t FVersion = 256;
  std::string FRemoteFile;
  bool FSyncLogOpen = false;
  TProgressProc FProgressProc = nullptr;
  std::string FProgressText;
};

// The component's class as stored forms name it, with its settings and events. Builds on
// ComponentClasses.
const TClassRegistry& PalmComponentClasses();

// The live component; raises Exception "The ThskPalmComponent could not be found".
ThskPalmComponent& GetPalmComponent();
// The component's ConduitName; empty on any failure.
std::string GetPalmConduitName() noexcept;
// One HotSync log entry through the component; any failure becomes EhskSingletonError.
void HotSyncLog(const std::string& Text, std::int32_t Activity, bool TimeStamp);
// The full file name of this library.
std::string ConduitModuleFileName();

// Deletes the conduit's folder in every desktop user's folder, for the creator named. Failures
// are swallowed per user, or for the whole removal when the users cannot be walked; only a
// failure of the core path's own query leaves it.
void RemoveConduitDirectories(const char* creator);

// Whether a folder built for a user may be deleted: every part is named, the user folder and the
// conduit's folder name are relative names without "..", and the result lies strictly below the
// user's folder.
bool IsConduitFolderRemovable(const std::string& corePath, const std::string& userFolder,
                              const std::string& conduitFolder);

// Configuration through the component: 0, or -1 for any failure (no component, or one of the
// handler or the dialog); nothing is shown for it.
std::int32_t RunConfigConduit(ThskCfgConduitInfo& Data) noexcept;
// The component's creator ID as a 32-bit number, its first character in the lowest byte
// ("STRT" gives 54525453 hexadecimal); 0 when it is not four characters or there is no
// component.
std::uint32_t CreatorIDAsDWord() noexcept;

// The exported entry points. Each answers a result code and lets no failure escape.
extern "C" {
KVR_EXPORT std::int32_t KVR_CDECL DllRegisterServer();
KVR_EXPORT std::int32_t KVR_CDECL DllUnregisterServer();
KVR_EXPORT std::int32_t KVR_CDECL OpenConduit(TProgressProc progress,
                                              const ThskSyncProperties* props);
KVR_EXPORT std::int32_t KVR_CDECL GetConduitName(char* buffer, std::uint16_t capacity);
KVR_EXPORT std::uint32_t KVR_CDECL GetConduitVersion();
KVR_EXPORT std::int32_t KVR_CDECL GetConduitInfo(std::int32_t infoType, const void* input,
                                                 void* output, std::uint32_t* capacity);
KVR_EXPORT std::int32_t KVR_STDCALL DllGetClassObject(const void* classId, const void* interfaceId,
                                                      void** result);
KVR_EXPORT std::int32_t KVR_CDECL DllCanUnloadNow();
// The configuration entries: the host's 352-byte record (with its size), and the older record.
KVR_EXPORT std::int32_t KVR_CDECL CfgConduit(std::int32_t cfgType, ThskCfgConduitInfo* info,
                                             std::uint32_t* infoSize);
KVR_EXPORT std::int32_t KVR_CDECL ConfigureConduit(TConduitPreference* preference);
}
