// The Conduit Manager of the Palm desktop ("CONDMGR.DLL"): the conduit entries and the core folder.
#pragma once

#include <cstdint>

#include "palmlibs/PalmLibrary.h"
#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

using TCmSetCreatorText = std::int32_t(KVR_STDCALL*)(const char* creator, const char* text);
using TCmInstallCreator = std::int32_t(KVR_STDCALL*)(const char* creator, std::int32_t conduitType);
using TCmRemoveConduitByCreatorID = std::int32_t(KVR_STDCALL*)(const char* creator);
using TCmSetCreatorPriority = std::int32_t(KVR_STDCALL*)(const char* creator,
                                                         std::int32_t priority);
using TCmGetCreatorDirectory = std::int32_t(KVR_STDCALL*)(const char* creator, char* buffer,
                                                          std::int32_t* size);
using TCmGetCorePath = std::int32_t(KVR_STDCALL*)(char* buffer, std::int32_t* size);

// Every name the library is bound by, in binding order; the ones this library calls have
// their signature, the others keep only their address.
extern TProcVarUncalled CmGetLibVersion;
// A variable declared here needs three matching places: this declaration, its definition with the
// exported name, and its entry in the list of procedures. Without the entry it links but stays
// empty.
extern TProcVarUncalled CmConvertCreatorIDToString;
extern TProcVarUncalled CmConvertStringToCreatorID;
extern TProcVarUncalled CmGetConduitCount;
extern TProcVarUncalled CmGetCreatorIDList;
extern TProcVarUncalled CmGetConduitCreatorID;
extern TProcVarUncalled CmGetConduitByCreator;
extern TProcVarUncalled CmInstallConduit;
// Takes the creator as text and the conduit type as a 32-bit number. The address is there only
// once the library is bound.
extern TProcVar<TCmInstallCreator> CmInstallCreator;
// Needs the creator alone, as the entry is identified by it and not by an index.
extern TProcVar<TCmRemoveConduitByCreatorID> CmRemoveConduitByCreatorID;
// Same shape as CmInstallCreator, text and then a number, but with a type of its own, so each
// signature can change separately.
extern TProcVar<TCmSetCreatorPriority> CmSetCreatorPriority;
extern TProcVarUncalled CmGetCreatorPriority;
// One of the setters that take the creator and a text. They set one value per call and each
// answers its own result, so an entry is filled in by several calls, any of which can fail by
// itself.
extern TProcVar<TCmSetCreatorText> CmSetCreatorName;
extern TProcVarUncalled CmGetCreatorName;
extern TProcVar<TCmSetCreatorText> CmSetCreatorDirectory;
// The size goes by pointer, so the caller needs a variable for it and cannot pass a constant. It
// describes the buffer given beside it.
extern TProcVar<TCmGetCreatorDirectory> CmGetCreatorDirectory;
extern TProcVar<TCmSetCreatorText> CmSetCreatorRemote;
extern TProcVarUncalled CmGetCreatorRemote;
extern TProcVarUncalled CmSetCreatorUser;
extern TProcVarUncalled CmGetCreatorUser;
extern TProcVar<TCmSetCreatorText> CmSetCreatorTitle;
extern TProcVarUncalled CmGetCreatorTitle;
extern TProcVar<TCmSetCreatorText> CmSetCreatorInfo;
extern TProcVarUncalled CmGetCreatorInfo;
extern TProcVar<TCmSetCreatorText> CmSetCreatorFile;
extern TProcVarUncalled CmGetCreatorFile;
extern TProcVarUncalled CmGetCreatorType;
extern TProcVarUncalled CmSetCreatorIntegrate;
extern TProcVarUncalled CmGetCreatorIntegrate;
extern TProcVarUncalled CmSetCreatorModule;
extern TProcVarUncalled CmGetCreatorModule;
extern TProcVarUncalled CmSetCreatorArgument;
extern TProcVarUncalled CmGetCreatorArgument;
extern TProcVarUncalled CmSetComPort;
extern TProcVarUncalled CmGetComPort;
extern TProcVarUncalled CmSetBackupConduit;
extern TProcVarUncalled CmGetBackupConduit;
extern TProcVarUncalled CmSetNotifierDll;
extern TProcVarUncalled CmGetNotifierDll;
extern TProcVarUncalled CmSetPCIdentifier;
extern TProcVarUncalled CmGetPCIdentifier;
// Takes no creator, since the core path belongs to the desktop installation and not to one
// conduit. Buffer and size are passed as for CmGetCreatorDirectory.
extern TProcVar<TCmGetCorePath> CmGetCorePath;
extern TProcVarUncalled CmSetCorePath;
extern TProcVarUncalled CmGetHotSyncExecPath;
extern TProcVarUncalled CmSetHotSyncExecPath;
extern TProcVarUncalled CmSetCreatorValueDword;
extern TProcVarUncalled CmGetCreatorValueDword;
extern TProcVarUncalled CmSetCreatorValueString;
extern TProcVarUncalled CmGetCreatorValueString;
extern TProcVarUncalled CmRestoreHotSyncSettings;
// From here to the end the variables have no signature. To call one, give it a function type with
// the right calling convention here and in its definition; its place in the list of procedures can
// stay.
extern TProcVarUncalled PiSetValueDword;
extern TProcVarUncalled PiGetValueDword;
extern TProcVarUncalled PiSetValueString;
extern TProcVarUncalled PiGetValueString;
extern TProcVarUncalled PiSetHotsyncValueDword;
extern TProcVarUncalled PiGetHotsyncValueDword;
extern TProcVarUncalled PiSetHotsyncValueString;
extern TProcVarUncalled PiGetHotsyncValueString;
extern TProcVarUncalled ImRegister;
extern TProcVarUncalled ImRegisterID;
extern TProcVarUncalled ImUnregisterID;
extern TProcVarUncalled ImSetDirectory;
extern TProcVarUncalled ImSetExtension;
extern TProcVarUncalled ImSetMask;
extern TProcVarUncalled ImSetModule;
extern TProcVarUncalled ImSetName;
extern TProcVarUncalled ImSetDWord;
extern TProcVarUncalled ImSetString;
extern TProcVarUncalled ImGetDirectory;
extern TProcVarUncalled ImGetExtension;
extern TProcVarUncalled ImGetMask;
extern TProcVarUncalled ImGetModule;
extern TProcVarUncalled ImGetName;
extern TProcVarUncalled ImGetDWord;
extern TProcVarUncalled ImGetString;
extern TProcVarUncalled NmRegister;
extern TProcVarUncalled NmUnregister;
extern TProcVarUncalled NmGetCount;
extern TProcVarUncalled NmFind;
extern TProcVarUncalled NmGetByIndex;
extern TProcVarUncalled NmRenameByIndex;

// Loads and binds the library unless it is loaded already.
void LoadCondMgr();

namespace hskCondMgre {
// Visible to other units so that LibLoaded can be checked after LoadCondMgr. The flag and the
// handle are written by the unit's own steps, and changing them from outside would upset the
// release.
extern TPalmLibraryUnit Unit;
// Can leave by an exception, EAbort after the box or EAssertionFailed for a missing name. Finalize
// must still run after either one.
void Initialize();
// Harmless when repeated: the first run clears the flag, so the second releases nothing.
void Finalize() noexcept;
}  // namespace hskCondMgre
