#include "conduit/hskPalmComp.h"

#include <cstring>
#include <typeinfo>

#include "os/Module.h"
#include "palmdb/hskPalmDb.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskHslog.h"
#include "palmlibs/hskSyncMgr.h"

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
    OnExecConduit(props);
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

extern "C" {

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
