// The stand-in Conduit Manager, "CONDMGR.DLL": the conduit entries and the core folder of the
// desktop, kept in the desktop folder's Conduits.ini and Desktop.ini. Standard Windows calling
// convention.

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/standins/StandinLibrary.h"

namespace {

// Changes one field of an existing conduit's entry.
template <typename Change>
std::int32_t ChangeEntry(const char* creator, Change change) noexcept {
  // Loads the entry, lets `change` alter this local copy and saves it whole. The creator is
  // checked first for null, then for its form, then for an entry, and the first failure decides
  // the answer. As the function is noexcept, an exception that got out of Guarded would end the
  // program.
  return Guarded(kStandinCannotAccess, [&] {
    if (creator == nullptr) return kStandinInvalidPointer;
    if (!ValidCreatorID(creator)) return kStandinInvalidCreator;
    // One desktop object serves both the lookup and the save.
    TPalmDesktop desktop = ThisDesktop();
    std::optional<TConduitEntry> entry = desktop.FindConduit(creator);
    // Changing a field never creates an entry, so CmInstallCreator has to come before the setters
    // for a creator.
    if (!entry) return kStandinNotFound;
    // Any result of `change` other than kStandinNone goes to the caller as it is and skips the
    // save, so a refused value leaves the stored entry as it was, even if the copy was already
    // altered.
    if (std::int32_t result = change(*entry); result != kStandinNone) return result;
    desktop.SaveConduit(*entry);
    return kStandinNone;
  });
}

// Sets the text field that the member pointer `field` selects, so the exported text setters differ
// only in that argument and share these checks.
std::int32_t SetText(const char* creator, const char* text, std::string TConduitEntry::*field) {
  // Tested before the creator is looked at: a null text answers kStandinInvalidPointer even for a
  // creator that is malformed or has no entry.
  if (text == nullptr) return kStandinInvalidPointer;
  return ChangeEntry(creator, [&](TConduitEntry& entry) {
    std::string value = text;
    // The entries are kept in an INI file, where a value ends with its line; a text such as "Memo"
    // followed by a line break and "Type=1" would be read back as a further key. The text is
    // refused as a whole, not cut short. An empty text passes.
    if (value.find_first_of("\r\n") != std::string::npos) return kStandinValueNotSet;
    entry.*field = std::move(value);
    return kStandinNone;
  });
}

}  // namespace

extern "C" {

// Installs a new conduit entry of the creator, of the given conduit type; a creator that has an
// entry already answers -1005.
KVR_EXPORT std::int32_t KVR_STDCALL CmInstallCreator(const char* creator, std::int32_t type) {
  // The first step for a new conduit: the setters below work only on an entry that exists.
  return Guarded(kStandinCannotAccess, [&] {
    if (creator == nullptr) return kStandinInvalidPointer;
    if (!ValidCreatorID(creator)) return kStandinInvalidCreator;
    TPalmDesktop desktop = ThisDesktop();
    // An existing entry is left untouched, not overwritten; its conduit has to be removed with
    // CmRemoveConduitByCreatorID before it can be installed afresh.
    if (desktop.FindConduit(creator)) return kStandinEntryInUse;
    // Only the creator and the type are filled in. The other fields keep the defaults of
    // TConduitEntry until their setters are called.
    TConduitEntry entry;
    entry.Creator = creator;
    entry.Type = type;
    desktop.SaveConduit(entry);
    return kStandinNone;
  });
}

// Like the other text setters, it answers kStandinNone when the entry was saved, and otherwise the
// code of the first check that failed in SetText or ChangeEntry.
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorName(const char* creator, const char* name) {
  return SetText(creator, name, &TConduitEntry::Name);
}
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorTitle(const char* creator, const char* title) {
  return SetText(creator, title, &TConduitEntry::Title);
}
// Sets the text that CmGetCreatorDirectory answers. It is stored as given: no folder is looked for
// or made here.
KVR_EXPORT std::int32_t KVR_STDCALL CmSetCreatorDirectory(const char* creator,
                                                          const char* directory) {
  return SetText(creator, directory, &TConduitEntry::Directory);
}
// The file name too is only stored; whether such a file exists is not tested here.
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
  // The range is tested inside the callback, after the lookup: a priority of 5 answers
  // kStandinValueNotSet for an installed creator, but kStandinNotFound for one without an entry.
  // Either way nothing is saved.
  return ChangeEntry(creator, [&](TConduitEntry& entry) {
    if (priority < 0 || priority > 4) return kStandinValueNotSet;
    entry.Priority = priority;
    return kStandinNone;
  });
}

// Removes the creator's entry: 1 when it was removed, -1003 when there was none.
KVR_EXPORT std::int32_t KVR_STDCALL CmRemoveConduitByCreatorID(const char* creator) {
  // RemoveConduit itself tells whether there was an entry, so no lookup goes before it. Success is
  // answered as 1, not as the kStandinNone of the setters, and a caller must test for that.
  return Guarded(kStandinCannotAccess, [&] {
    if (creator == nullptr) return kStandinInvalidPointer;
    if (!ValidCreatorID(creator)) return kStandinInvalidCreator;
    return ThisDesktop().RemoveConduit(creator) ? 1 : kStandinNotFound;
  });
}

// The core folder, in which the users' folders lie; `size` is the buffer's size in bytes.
KVR_EXPORT std::int32_t KVR_STDCALL CmGetCorePath(char* buffer, std::int32_t* size) {
  // The answer is whatever AnswerText returns for the caller's buffer and size, which are passed
  // on as they came. The temporary desktop lives until the end of the return expression, so the
  // path is still valid while AnswerText uses it.
  return Guarded(kStandinCannotAccess,
                 [&] { return AnswerText(ThisDesktop().CorePath(), buffer, size); });
}

// The conduit's folder name inside each user's folder.
KVR_EXPORT std::int32_t KVR_STDCALL CmGetCreatorDirectory(const char* creator, char* buffer,
                                                          std::int32_t* size) {
  // The creator is checked and looked up before the buffer is considered, so a bad or unknown
  // creator is reported whatever the buffer and size are.
  return Guarded(kStandinCannotAccess, [&] {
    if (creator == nullptr) return kStandinInvalidPointer;
    if (!ValidCreatorID(creator)) return kStandinInvalidCreator;
    // The entry is held by value, so it outlasts the temporary desktop it came from and its text
    // stays valid for AnswerText below.
    std::optional<TConduitEntry> entry = ThisDesktop().FindConduit(creator);
    if (!entry) return kStandinNotFound;
    return AnswerText(entry->Directory, buffer, size);
  });
}

}  // extern "C"

// The entry points without a working body, each given kStandinNotSupported. The list shares no
// name with the functions above, and a name that gets a body there has to leave it. CmGetCorePath
// is implemented, for example, while CmSetCorePath stands here. These lines lie outside the extern
// "C" block, so any C linkage has to come from the macro itself.
KVR_STANDIN_UNCALLED(CmGetLibVersion, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmConvertCreatorIDToString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmConvertStringToCreatorID, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetConduitCount, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorIDList, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetConduitCreatorID, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetConduitByCreator, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmInstallConduit, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorPriority, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorRemote, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorUser, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorUser, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorTitle, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorInfo, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorFile, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorType, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorIntegrate, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorIntegrate, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorModule, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorModule, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorArgument, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorArgument, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetComPort, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetComPort, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetBackupConduit, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetBackupConduit, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetNotifierDll, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetNotifierDll, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetPCIdentifier, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetPCIdentifier, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCorePath, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetHotSyncExecPath, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetHotSyncExecPath, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorValueDword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorValueDword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmSetCreatorValueString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmGetCreatorValueString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(CmRestoreHotSyncSettings, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiSetValueDword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiGetValueDword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiSetValueString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiGetValueString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiSetHotsyncValueDword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiGetHotsyncValueDword, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiSetHotsyncValueString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(PiGetHotsyncValueString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImRegister, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImRegisterID, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImUnregisterID, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetDirectory, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetExtension, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetMask, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetModule, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetDWord, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImSetString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetDirectory, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetExtension, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetMask, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetModule, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetName, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetDWord, kStandinNotSupported)
KVR_STANDIN_UNCALLED(ImGetString, kStandinNotSupported)
KVR_STANDIN_UNCALLED(NmRegister, kStandinNotSupported)
KVR_STANDIN_UNCALLED(NmUnregister, kStandinNotSupported)
KVR_STANDIN_UNCALLED(NmGetCount, kStandinNotSupported)
KVR_STANDIN_UNCALLED(NmFind, kStandinNotSupported)
KVR_STANDIN_UNCALLED(NmGetByIndex, kStandinNotSupported)
KVR_STANDIN_UNCALLED(NmRenameByIndex, kStandinNotSupported)
