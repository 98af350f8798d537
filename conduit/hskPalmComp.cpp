#include "conduit/hskPalmComp.h"

#include <cstring>
#include <typeinfo>

#include "conduit/hskHotSyncAction.h"
#include "os/Dialogs.h"
#include "os/Module.h"
#include "palmdb/hskPalmDb.h"
#include "palmdb/hskPalmMisc.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskCondMgre.h"
#include "palmlibs/hskHSAPI.h"
#include "palmlibs/hskHslog.h"
#include "palmlibs/hskSyncMgr.h"
#include "palmlibs/hskUserData.h"
#include "rtl/FileNames.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Streaming.h"

ERegisterError::~ERegisterError() = default;

namespace {

constexpr const char* kPalmComponentClass = "ThskPalmComponent";

// Copies `text` into a buffer of `capacity` bytes: at most capacity - 1 characters and a zero.
void CopyTruncated(const std::string& text, char* buffer, std::size_t capacity) {
  std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

ThskPalmComponent::ThskPalmComponent(TComponent* owner)
    : ThskPalmComponent(owner, kPalmComponentClass) {}

ThskPalmComponent::ThskPalmComponent(TComponent* owner, std::string className)
    : ThskSingletonComponent(owner, std::move(className)) {}

ThskPalmComponent::~ThskPalmComponent() = default;

std::string ThskPalmComponent::GetConduitVersionString() const {
  return Format("%d.%d", {FVersion >> 8, FVersion & 0xFF});
}

void ThskPalmComponent::SetConduitVersion(std::string_view value) {
  std::size_t point = value.find('.');
  std::int32_t major = 0;
  std::int32_t minor = 0;
  if (point == std::string_view::npos || !TryStrToInt(value.substr(0, point), major) ||
      !TryStrToInt(value.substr(point + 1), minor) || major < 0 || major > 255 || minor < 0 ||
      minor > 255) {
    throw ERegisterError("The specified version string was invalid");
  }
  FVersion = static_cast<std::uint16_t>(major * 256 + minor);
}

void ThskPalmComponent::SetPriority(std::int32_t value) {
  if (value < 0 || value > 4) throw ERegisterError("The priority must be in the range 0 to 4");
  FPriority = value;
}

void ThskPalmComponent::SetCreatorID(std::string value) {
  if (value.size() != 4) throw ERegisterError("The Creator ID must be four characters long");
  FCreatorID = value;
  DefaultCreatorID = std::move(value);
}

void ThskPalmComponent::ShowProgress(const std::string& Text) {
  FProgressText = Text;
  if (FProgressProc != nullptr) {
    FProgressProc(FProgressText.c_str());
    SyncYieldCycles(1);
  }
}

void ThskPalmComponent::DoExecConduit(const ThskSyncProperties* props) {
  if (!OnExecConduit) return;
  try {
    // A failure of the C++ standard library ends the sync as any other failure does.
    try {
      OnExecConduit(props);
    } catch (...) {
      RaiseInExceptionTree();
    }
  } catch (const Exception& failure) {
    // A silent abort is no failure of the sync: it leaves the log as the handler left it.
    if (typeid(failure) != typeid(EAbort) && FSyncLogOpen) {
      AddLogEntry(FConduitName, slSyncAborted, false);
    }
    throw;
  }
  if (FSyncLogOpen) AddLogEntry(FConduitName, slSyncFinished, false);
}

void ThskPalmComponent::AddLogEntry(const std::string& Text, std::int32_t Activity,
                                    bool TimeStamp) {
  LogAddEntry(Text.c_str(), Activity, TimeStamp ? -1 : 0);
  if (Activity == slSyncStarted) {
    FSyncLogOpen = true;
  } else if (Activity == slSyncFinished || Activity == slSyncAborted) {
    FSyncLogOpen = false;
  }
}

void ThskPalmComponent::DoRegisterConduit() {
  if (OnRegisterConduit) OnRegisterConduit(this);
}

bool ThskPalmComponent::DoUnregisterConduit() {
  bool RemoveDirs = true;
  if (OnUnregisterConduit) OnUnregisterConduit(this, RemoveDirs);
  return RemoveDirs;
}

const TClassRegistry& PalmComponentClasses() {
  static const TClassRegistry registry = [] {
    TClassRegistry r(&ComponentClasses());
    r.Add<ThskPalmComponent>("ThskPalmComponent", "TComponent")
        .Property("ConduitName", &ThskPalmComponent::SetConduitName)
        .Property("ConduitVersion", &ThskPalmComponent::SetConduitVersion)
        .Property("Priority", &ThskPalmComponent::SetPriority)
        .Property("Directory", &ThskPalmComponent::SetDirectory)
        .Property("CreatorFile", &ThskPalmComponent::SetCreatorFile)
        .Property("Information", &ThskPalmComponent::SetInformation)
        .Property("RemoteFile", &ThskPalmComponent::SetRemoteFile)
        .Property("CreatorID", &ThskPalmComponent::SetCreatorID)
        .Event("OnConfigConduit", &ThskPalmComponent::OnConfigConduit)
        .Event("OnExecConduit", &ThskPalmComponent::OnExecConduit)
        .Event("OnRegisterConduit", &ThskPalmComponent::OnRegisterConduit)
        .Event("OnUnregisterConduit", &ThskPalmComponent::OnUnregisterConduit);
    return r;
  }();
  return registry;
}

ThskPalmComponent& GetPalmComponent() {
  auto* component = dynamic_cast<ThskPalmComponent*>(FindSingleton(kPalmComponentClass));
  if (component == nullptr) throw Exception("The ThskPalmComponent could not be found");
  return *component;
}

std::string GetPalmConduitName() noexcept {
  try {
    return GetPalmComponent().ConduitName();
  } catch (...) {
    return {};
  }
}

void HotSyncLog(const std::string& Text, std::int32_t Activity, bool TimeStamp) {
  try {
    GetPalmComponent().AddLogEntry(Text, Activity, TimeStamp);
  } catch (...) {
    throw EhskSingletonError("The singleton derived class was not found");
  }
}

std::string ConduitModuleFileName() {
  return os::ThisModuleFileName(255);
}

// Registration and removal.

namespace {

constexpr std::int32_t E_FAIL_RESULT = static_cast<std::int32_t>(0x80004005u);

// The answers of the Palm desktop libraries come in zeroed 256-byte buffers with a stated size of
// 255, and are taken up to their first zero byte.
constexpr std::size_t kAnswerBufferSize = 256;
constexpr std::int32_t kAnswerStatedSize = 255;

std::string AnswerText(const char (&buffer)[kAnswerBufferSize]) {
  std::size_t length = 0;
  while (length < kAnswerBufferSize && buffer[length] != '\0') ++length;
  return std::string(buffer, length);
}

// The HotSync Manager is asked to read the conduit entries again; nothing it answers or raises
// changes the outcome of the registration.
void RefreshConduitInfo() noexcept {
  DropFailure([] { HsRefreshConduitInfo(); });
}

bool IsSeparator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// A relative name without "..": true when it names at least one folder below where it starts.
bool NamesAFolderBelow(std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) return false;
#if defined(_WIN32)
  if (name.find(':') != std::string_view::npos) return false;  // a drive, or a stream name
#endif
  bool below = false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") below = true;
    start = end + 1;
  }
  return below;
}

}  // namespace

bool IsConduitFolderRemovable(const std::string& corePath, const std::string& userFolder,
                              const std::string& conduitFolder) {
  return !corePath.empty() && NamesAFolderBelow(userFolder) && NamesAFolderBelow(conduitFolder);
}

namespace {

// The conduit's folder of one desktop user.
void RemoveConduitFolderOfUser(const std::string& core, const std::string& conduitFolder,
                               std::uint32_t userId) {
  char userFolder[kAnswerBufferSize] = {};
  std::int16_t userSize = kAnswerStatedSize;
  if (UmGetUserDirectory(userId, userFolder, &userSize) < 0) return;
  const std::string user = AnswerText(userFolder);
  // Only the conduit's own folder of a user is ever deleted; a user whose answers would name
  // anything else is passed over.
  if (!IsConduitFolderRemovable(core, user, conduitFolder)) return;
  DeleteTree(IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(core) + user) +
             conduitFolder);
}

// The conduit's folder of every desktop user; a failure for one user passes that user over.
void RemoveConduitFolderOfEveryUser(const std::string& core, const char* creator) {
  char folderName[kAnswerBufferSize] = {};
  std::int32_t folderSize = kAnswerStatedSize;
  if (CmGetCreatorDirectory(creator, folderName, &folderSize) != 0) return;
  const std::string conduitFolder = AnswerText(folderName);
  const std::int16_t count = UmGetUserCount();
  for (std::int16_t index = 0; index < count; ++index) {
    std::uint32_t userId = 0;
    if (UmGetUserID(static_cast<std::uint16_t>(index), &userId) != 0) continue;
    DropFailure([&] { RemoveConduitFolderOfUser(core, conduitFolder, userId); });
  }
}

}  // namespace

void RemoveConduitDirectories(const char* creator) {
  char corePath[kAnswerBufferSize] = {};
  std::int32_t coreSize = kAnswerStatedSize;
  if (CmGetCorePath(corePath, &coreSize) != 0) return;
  const std::string core = AnswerText(corePath);
  // A failure while the users are walked ends the removal of the folders quietly.
  DropFailure([&] { RemoveConduitFolderOfEveryUser(core, creator); });
}

extern "C" {

std::int32_t KVR_CDECL DllRegisterServer() {
  ThskPalmComponent* component = nullptr;
  try {
    component = &GetPalmComponent();
  } catch (...) {
    return 1;  // S_FALSE
  }
  try {
    component->DoRegisterConduit();
    const std::string creatorText = component->CreatorID();
    const char* creator = creatorText.c_str();
    CheckSyncError(CmInstallCreator(creator, 1));
    CheckSyncError(CmSetCreatorName(creator, ConduitModuleFileName().c_str()));
    CheckSyncError(CmSetCreatorTitle(creator, component->ConduitName().c_str()));
    CheckSyncError(CmSetCreatorDirectory(creator, component->Directory().c_str()));
    if (!component->CreatorFile().empty()) {
      CheckSyncError(CmSetCreatorFile(creator, component->CreatorFile().c_str()));
    }
    if (!component->RemoteFile().empty()) {
      CheckSyncError(CmSetCreatorRemote(creator, component->RemoteFile().c_str()));
    }
    CheckSyncError(CmSetCreatorPriority(creator, component->Priority()));
    if (!component->Information().empty()) {
      CheckSyncError(CmSetCreatorInfo(creator, component->Information().c_str()));
    }
  } catch (const EPalmSyncError& failure) {
    // The code is answered even when the box cannot be shown.
    DropFailure([&] { ShowMessage(failure.Message()); });
    return failure.ErrorCode();
  } catch (...) {
    return E_FAIL_RESULT;
  }
  RefreshConduitInfo();
  return 0;
}

std::int32_t KVR_CDECL DllUnregisterServer() {
  try {
    ThskPalmComponent& component = GetPalmComponent();
    const bool removeDirs = component.DoUnregisterConduit();
    // The creator as the unregister event left it.
    const std::string creator = component.CreatorID();
    // The folders go first: their names are asked of the Conduit Manager by the creator.
    if (removeDirs) RemoveConduitDirectories(creator.c_str());
    if (CmRemoveConduitByCreatorID(creator.c_str()) > 0) {
      RefreshConduitInfo();
      return 0;
    }
    return E_FAIL_RESULT;
  } catch (...) {
    return E_FAIL_RESULT;
  }
}

std::int32_t KVR_CDECL OpenConduit(TProgressProc progress, const ThskSyncProperties* props) {
  ThskPalmComponent* component = nullptr;
  try {
    component = &GetPalmComponent();
  } catch (...) {
    return -1;
  }
  component->SetProgressProc(progress);
  std::int32_t result = 0;
  try {
    component->DoExecConduit(props);
  } catch (const EPalmSyncError& failure) {
    result = failure.ErrorCode();
  } catch (...) {
    result = -1;
  }
  component->SetProgressProc(nullptr);
  return result;
}

std::int32_t KVR_CDECL GetConduitName(char* buffer, std::uint16_t capacity) {
  try {
    const std::string& name = GetPalmComponent().ConduitName();
    // Without room for the terminating zero nothing can be written.
    if (buffer == nullptr || capacity == 0) return -1;
    CopyTruncated(name, buffer, capacity);
    return 0;
  } catch (...) {
    return -1;
  }
}

std::uint32_t KVR_CDECL GetConduitVersion() {
  try {
    return GetPalmComponent().Version();
  } catch (...) {
    return 0;
  }
}

std::int32_t KVR_CDECL GetConduitInfo(std::int32_t infoType, const void* input, void* output,
                                      std::uint32_t* capacity) {
  try {
    const ThskPalmComponent& component = GetPalmComponent();
    if (output == nullptr) return 4209;
    if (capacity == nullptr) return 4215;
    switch (infoType) {
      case 0: {
        if (input == nullptr) return 4212;
        std::uint32_t header[2];
        std::memcpy(header, input, sizeof header);
        if (header[0] != 1 || header[1] != 80) return 4213;
        // No room for the terminating zero: the buffer is too small for any name.
        if (*capacity == 0) return 4210;
        CopyTruncated(component.ConduitName(), static_cast<char*>(output), *capacity);
        return 0;
      }
      case 1:
      case 2: {
        if (*capacity != 4) return 4211;
        std::uint32_t value = infoType == 1 ? 0x10000000u : 0u;
        std::memcpy(output, &value, sizeof value);
        return 0;
      }
      default:
        return 4208;
    }
  } catch (...) {
    return 1;
  }
}

std::int32_t KVR_STDCALL DllGetClassObject(const void* /*classId*/, const void* /*interfaceId*/,
                                           void** /*result*/) {
  return static_cast<std::int32_t>(0x80040111u);  // CLASS_E_CLASSNOTAVAILABLE
}

std::int32_t KVR_CDECL DllCanUnloadNow() {
  return 0;
}

}  // extern "C"

// ---------------------------------------------------------------------------------------------
// Configuration and the HotSync action dialog.

namespace {

// The sync type that each action of the HotSync action dialog stands for, by action index.
constexpr std::int32_t kSyncTypeOfAction[] = {0, 3, 2, 6};

// The action that shows a sync type; a sync type of no action shows action 0.
std::int32_t ActionOfSyncType(std::int32_t syncType) {
  for (std::int32_t action = 0; action < 4; ++action) {
    if (kSyncTypeOfAction[action] == syncType) return action;
  }
  return 0;
}

}  // namespace

void ThskPalmComponent::DoConfigConduit(ThskCfgConduitInfo& Data) {
  if (OnConfigConduit) {
    OnConfigConduit(Data);
  } else {
    ShowHotSyncActionDialog(Data);
  }
}

void ThskPalmComponent::ShowHotSyncActionDialog(ThskCfgConduitInfo& Data) {
  ThskHotSyncActionDialog dialog(nullptr);
  dialog.SetActionIndex(ActionOfSyncType(Data.TemporarySyncType));
  dialog.SetConduitName(FConduitName);
  if (dialog.Execute()) {
    std::int32_t action = dialog.ActionIndex();
    if (action >= 0 && action < 4) Data.NewSyncType = kSyncTypeOfAction[action];
  }
  Data.SyncPreference = dialog.SetAsDefault() ? 1 : 2;
}

std::int32_t RunConfigConduit(ThskCfgConduitInfo& Data) noexcept {
  try {
    GetPalmComponent().DoConfigConduit(Data);
    return 0;
  } catch (...) {
    return -1;
  }
}

std::uint32_t CreatorIDAsDWord() noexcept {
  try {
    std::string id = GetPalmComponent().CreatorID();
    if (id.size() != 4) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(id[i]);
    return value;
  } catch (...) {
    return 0;
  }
}

extern "C" {

std::int32_t KVR_CDECL CfgConduit(std::int32_t cfgType, ThskCfgConduitInfo* info,
                                  std::uint32_t* infoSize) {
  if (info == nullptr) return 4212;
  if (infoSize == nullptr) return 4216;
  if (*infoSize != sizeof(ThskCfgConduitInfo)) return 4218;
  if (cfgType != 0) return 4219;
  return RunConfigConduit(*info);
}

std::int32_t KVR_CDECL ConfigureConduit(TConduitPreference* preference) {
  // Nothing is read or written through a null record.
  if (preference == nullptr) return -1;
  ThskCfgConduitInfo info{};
  info.InfoVersion = 0xFFFFFFFFu;
  info.InfoSize = sizeof(ThskCfgConduitInfo);
  info.SyncPreference = preference->SyncPreference;
  info.TemporarySyncType = preference->SyncType;
  info.PermanentSyncType = preference->SyncType;
  std::memcpy(info.LocalDirectory, preference->LocalDirectory, sizeof info.LocalDirectory);
  info.CreatorCode = CreatorIDAsDWord();
  std::int32_t result = RunConfigConduit(info);
  if (result == 0) {
    preference->SyncPreference = info.SyncPreference;
    preference->SyncType = info.NewSyncType;
  }
  return result;
}

}  // extern "C"
