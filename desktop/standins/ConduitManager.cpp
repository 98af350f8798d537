// The stand-in Conduit Manager, "CONDMGR.DLL": the conduit entries and the core folder of the
// desktop, kept in the desktop folder's Conduits.ini and Desktop.ini. Standard Windows calling
// convention.

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/standins/StandinLibrary.h"

namespace {

// Palm result codes of the Conduit Manager.
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kNoSuchConduit = -1003;
constexpr std::int32_t kCreatorInUse = -1005;
constexpr std::int32_t kCannotAccess = -1006;
constexpr std::int32_t kValueNotSet = -1008;
constexpr std::int32_t kBufferTooSmall = -1010;
constexpr std::int32_t kInvalidCreator = -1012;
constexpr std::int32_t kInvalidPointer = -1013;
constexpr std::int32_t kNotSupported = -1017;

// Changes one field of an existing conduit's entry.
template <typename Change>
std::int32_t ChangeEntry(const char* creator, Change change) noexcept {
  return Guarded(kCannotAccess, [&] {
    if (creator == nullptr) return kInvalidPointer;
    if (!ValidCreatorID(creator)) return kInvalidCreator;
    TPalmDesktop desktop = ThisDesktop();
    std::optional<TConduitEntry> entry = desktop.FindConduit(creator);
    if (!entry) return kNoSuchConduit;
    if (std::int32_t result = change(*entry); result != kNone) return result;
    desktop.SaveConduit(*entry);
    return kNone;
  });
}

std::int32_t SetText(const char* creator, const char* text, std::string TConduitEntry::*field) {
  if (text == nullptr) return kInvalidPointer;
  return ChangeEntry(creator, [&](TConduitEntry& entry) {
    std::string value = text;
    if (value.find_first_of("\r\n") != std::string::npos) return kValueNotSet;
    entry.*field = std::move(value);
    return kNone;
  });
}

std::int32_t AnswerText(const std::string& text, char* buffer, std::int32_t* size) {
  if (buffer == nullptr || size == nullptr) return kInvalidPointer;
  if (*size < 0 || !CopyToBuffer(text, buffer, static_cast<std::size_t>(*size))) {
    return kBufferTooSmall;
  }
  return kNone;
}

}  // namespace

extern "C" {

// Installs a new conduit entry of the creator, of the given conduit type; a creator that has an
// entry already answers -1005.
KVR_EXPORT std::int32_t KVR_STDCALL CmInstallCreator(const char* creator, std::int32_t type) {
  return Guarded(kCannotAccess, [&] {
    if (creator == nullptr) return kInvalidPointer;
    if (!ValidCreatorID(creator)) return kInvalidCreator;
    TPalmDesktop desktop = ThisDesktop();
    if (desktop.FindConduit(creator)) return kCreatorInUse;
    TConduitEntry entry;
    entry.Creator = creator;
    entry.Type = type;
    desktop.SaveConduit(entry);
    return kNone;
  });
}

KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorName(const char* creator, const char* name) {
  return SetText(creator, name, &TConduitEntry::Name);
}
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorTitle(const char* creator, const char* title) {
  return SetText(creator, title, &TConduitEntry::Title);
}
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorDirectory(const char* creator,
                                                          const char* directory) {
  return SetText(creator, directory, &TConduitEntry::Directory);
}
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorFile(const char* creator, const char* file) {
  return SetText(creator, file, &TConduitEntry::File);
}
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorRemote(const char* creator, const char* remote) {
  return SetText(creator, remote, &TConduitEntry::Remote);
}
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorInfo(const char* creator, const char* info) {
  return SetText(creator, info, &TConduitEntry::Information);
}

// Priorities run from 0 (first) to 4 (last).
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorPriority(const char* creator,
                                                         std::int32_t priority) {
  return ChangeEntry(creator, [&](TConduitEntry& entry) {
    if (priority < 0 || priority > 4) return kValueNotSet;
    entry.Priority = priority;
    return kNone;
  });
}

// Removes the creator's entry: 1 when it was removed, -1003 when there was none.
KVR_EXPORT std::int32_t KVR_STDCALL CmRemoveConduitByCreatorID(const char* creator) {
  return Guarded(kCannotAccess, [&] {
    if (creator == nullptr) return kInvalidPointer;
    if (!ValidCreatorID(creator)) return kInvalidCreator;
    return ThisDesktop().RemoveConduit(creator) ? 1 : kNoSuchConduit;
  });
}

// The core folder, in which the users' folders lie; `size` is the buffer's size in bytes.
KVR_EXPORT std::int32_t KVR_STDCALL CmGetCorePath(char* buffer, std::int32_t* size) {
  return Guarded(kCannotAccess, [&] { return AnswerText(ThisDesktop().CorePath(), buffer, size); });
}

// The conduit's folder name inside each user's folder.
KVR_EXPORT std::int32_t KVR_STDCALL CmGetCreatorDirectory(const char* creator, char* buffer,
                                                          std::int32_t* size) {
  return Guarded(kCannotAccess, [&] {
    if (creator == nullptr) return kInvalidPointer;
    if (!ValidCreatorID(creator)) return kInvalidCreator;
    std::optional<TConduitEntry> entry = ThisDesktop().FindConduit(creator);
    if (!entry) return kNoSuchConduit;
    return AnswerText(entry->Directory, buffer, size);
  });
}

}  // extern "C"

KVR_STANDIN_UNCALLED(CmGetLibVersion, kNotSupported)
KVR_STANDIN_UNCALLED(CmConvertCreatorIDToString, kNotSupported)
KVR_STANDIN_UNCALLED(CmConvertStringToCreatorID, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetConduitCount, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorIDList, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetConduitCreatorID, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetConduitByCreator, kNotSupported)
KVR_STANDIN_UNCALLED(CmInstallConduit, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorPriority, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorName, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorRemote, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorUser, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorUser, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorTitle, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorInfo, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorFile, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorType, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorIntegrate, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorIntegrate, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorModule, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorModule, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorArgument, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorArgument, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetComPort, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetComPort, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetBackupConduit, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetBackupConduit, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetNotifierDll, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetNotifierDll, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetPCIdentifier, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetPCIdentifier, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCorePath, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetHotSyncExecPath, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetHotSyncExecPath, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorValueDword, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorValueDword, kNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorValueString, kNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorValueString, kNotSupported)
KVR_STANDIN_UNCALLED(CmRestoreHotSyncSettings, kNotSupported)
KVR_STANDIN_UNCALLED(PiSetValueDword, kNotSupported)
KVR_STANDIN_UNCALLED(PiGetValueDword, kNotSupported)
KVR_STANDIN_UNCALLED(PiSetValueString, kNotSupported)
KVR_STANDIN_UNCALLED(PiGetValueString, kNotSupported)
KVR_STANDIN_UNCALLED(PiSetHotsyncValueDword, kNotSupported)
KVR_STANDIN_UNCALLED(PiGetHotsyncValueDword, kNotSupported)
KVR_STANDIN_UNCALLED(PiSetHotsyncValueString, kNotSupported)
KVR_STANDIN_UNCALLED(PiGetHotsyncValueString, kNotSupported)
KVR_STANDIN_UNCALLED(ImRegister, kNotSupported)
KVR_STANDIN_UNCALLED(ImRegisterID, kNotSupported)
KVR_STANDIN_UNCALLED(ImUnregisterID, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetDirectory, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetExtension, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetMask, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetModule, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetName, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetDWord, kNotSupported)
KVR_STANDIN_UNCALLED(ImSetString, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetDirectory, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetExtension, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetMask, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetModule, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetName, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetDWord, kNotSupported)
KVR_STANDIN_UNCALLED(ImGetString, kNotSupported)
KVR_STANDIN_UNCALLED(NmRegister, kNotSupported)
KVR_STANDIN_UNCALLED(NmUnregister, kNotSupported)
KVR_STANDIN_UNCALLED(NmGetCount, kNotSupported)
KVR_STANDIN_UNCALLED(NmFind, kNotSupported)
KVR_STANDIN_UNCALLED(NmGetByIndex, kNotSupported)
KVR_STANDIN_UNCALLED(NmRenameByIndex, kNotSupported)
