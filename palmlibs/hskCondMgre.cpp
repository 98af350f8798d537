/*
 * Binds the Conduit Manager library to global procedure variables. Each variable is built with its
 * exported name, kProcedures lists their addresses, and Unit joins that list to the file name, the
 * error text and the loading rules. Initialize and LoadCondMgr both end in the unit's loader,
 * which fills the variables; Finalize empties them again. A variable can be called through only
 * between a load that bound it and Finalize.
 */
#include "palmlibs/hskCondMgre.h"

#include "palmlibs/hskUserData.h"

// The string is what the loader looks up in the library, so it must match the export letter for
// letter. The C++ name has no part in the lookup.
TProcVarUncalled CmGetLibVersion{"CmGetLibVersion"};
TProcVarUncalled CmConvertCreatorIDToString{"CmConvertCreatorIDToString"};
TProcVarUncalled CmConvertStringToCreatorID{"CmConvertStringToCreatorID"};
TProcVarUncalled CmGetConduitCount{"CmGetConduitCount"};
TProcVarUncalled CmGetCreatorIDList{"CmGetCreatorIDList"};
TProcVarUncalled CmGetConduitCreatorID{"CmGetConduitCreatorID"};
TProcVarUncalled CmGetConduitByCreator{"CmGetConduitByCreator"};
TProcVarUncalled CmInstallConduit{"CmInstallConduit"};
// Has a signature because it is called: the template argument fixes the calling convention and the
// parameters, which a looked-up address cannot check. A wrong type would compile and fail only at
// the call.
TProcVar<TCmInstallCreator> CmInstallCreator{"CmInstallCreator"};
TProcVar<TCmRemoveConduitByCreatorID> CmRemoveConduitByCreatorID{"CmRemoveConduitByCreatorID"};
TProcVar<TCmSetCreatorPriority> CmSetCreatorPriority{"CmSetCreatorPriority"};
TProcVarUncalled CmGetCreatorPriority{"CmGetCreatorPriority"};
// Shares TCmSetCreatorText with the directory, remote, title, info and file setters. The compiler
// therefore cannot notice if two of them are mixed up; only the name string tells them apart.
TProcVar<TCmSetCreatorText> CmSetCreatorName{"CmSetCreatorName"};
TProcVarUncalled CmGetCreatorName{"CmGetCreatorName"};
TProcVar<TCmSetCreatorText> CmSetCreatorDirectory{"CmSetCreatorDirectory"};
TProcVar<TCmGetCreatorDirectory> CmGetCreatorDirectory{"CmGetCreatorDirectory"};
TProcVar<TCmSetCreatorText> CmSetCreatorRemote{"CmSetCreatorRemote"};
TProcVarUncalled CmGetCreatorRemote{"CmGetCreatorRemote"};
TProcVarUncalled CmSetCreatorUser{"CmSetCreatorUser"};
TProcVarUncalled CmGetCreatorUser{"CmGetCreatorUser"};
TProcVar<TCmSetCreatorText> CmSetCreatorTitle{"CmSetCreatorTitle"};
TProcVarUncalled CmGetCreatorTitle{"CmGetCreatorTitle"};
TProcVar<TCmSetCreatorText> CmSetCreatorInfo{"CmSetCreatorInfo"};
TProcVarUncalled CmGetCreatorInfo{"CmGetCreatorInfo"};
TProcVar<TCmSetCreatorText> CmSetCreatorFile{"CmSetCreatorFile"};
TProcVarUncalled CmGetCreatorFile{"CmGetCreatorFile"};
TProcVarUncalled CmGetCreatorType{"CmGetCreatorType"};
TProcVarUncalled CmSetCreatorIntegrate{"CmSetCreatorIntegrate"};
TProcVarUncalled CmGetCreatorIntegrate{"CmGetCreatorIntegrate"};
TProcVarUncalled CmSetCreatorModule{"CmSetCreatorModule"};
TProcVarUncalled CmGetCreatorModule{"CmGetCreatorModule"};
TProcVarUncalled CmSetCreatorArgument{"CmSetCreatorArgument"};
TProcVarUncalled CmGetCreatorArgument{"CmGetCreatorArgument"};
TProcVarUncalled CmSetComPort{"CmSetComPort"};
TProcVarUncalled CmGetComPort{"CmGetComPort"};
TProcVarUncalled CmSetBackupConduit{"CmSetBackupConduit"};
TProcVarUncalled CmGetBackupConduit{"CmGetBackupConduit"};
TProcVarUncalled CmSetNotifierDll{"CmSetNotifierDll"};
TProcVarUncalled CmGetNotifierDll{"CmGetNotifierDll"};
TProcVarUncalled CmSetPCIdentifier{"CmSetPCIdentifier"};
TProcVarUncalled CmGetPCIdentifier{"CmGetPCIdentifier"};
// The reader of the core path has a signature, while its setter below keeps an address alone.
// Calling the setter would first need a function type for it.
TProcVar<TCmGetCorePath> CmGetCorePath{"CmGetCorePath"};
TProcVarUncalled CmSetCorePath{"CmSetCorePath"};
TProcVarUncalled CmGetHotSyncExecPath{"CmGetHotSyncExecPath"};
TProcVarUncalled CmSetHotSyncExecPath{"CmSetHotSyncExecPath"};
TProcVarUncalled CmSetCreatorValueDword{"CmSetCreatorValueDword"};
TProcVarUncalled CmGetCreatorValueDword{"CmGetCreatorValueDword"};
TProcVarUncalled CmSetCreatorValueString{"CmSetCreatorValueString"};
TProcVarUncalled CmGetCreatorValueString{"CmGetCreatorValueString"};
TProcVarUncalled CmRestoreHotSyncSettings{"CmRestoreHotSyncSettings"};
// The names starting with Pi, Im and Nm come from the same library and are bound in the same pass,
// so an installed library that lacks one of them fails the start-up although nothing calls it.
TProcVarUncalled PiSetValueDword{"PiSetValueDword"};
TProcVarUncalled PiGetValueDword{"PiGetValueDword"};
TProcVarUncalled PiSetValueString{"PiSetValueString"};
TProcVarUncalled PiGetValueString{"PiGetValueString"};
TProcVarUncalled PiSetHotsyncValueDword{"PiSetHotsyncValueDword"};
TProcVarUncalled PiGetHotsyncValueDword{"PiGetHotsyncValueDword"};
TProcVarUncalled PiSetHotsyncValueString{"PiSetHotsyncValueString"};
TProcVarUncalled PiGetHotsyncValueString{"PiGetHotsyncValueString"};
TProcVarUncalled ImRegister{"ImRegister"};
TProcVarUncalled ImRegisterID{"ImRegisterID"};
TProcVarUncalled ImUnregisterID{"ImUnregisterID"};
TProcVarUncalled ImSetDirectory{"ImSetDirectory"};
TProcVarUncalled ImSetExtension{"ImSetExtension"};
TProcVarUncalled ImSetMask{"ImSetMask"};
TProcVarUncalled ImSetModule{"ImSetModule"};
TProcVarUncalled ImSetName{"ImSetName"};
TProcVarUncalled ImSetDWord{"ImSetDWord"};
TProcVarUncalled ImSetString{"ImSetString"};
TProcVarUncalled ImGetDirectory{"ImGetDirectory"};
TProcVarUncalled ImGetExtension{"ImGetExtension"};
TProcVarUncalled ImGetMask{"ImGetMask"};
TProcVarUncalled ImGetModule{"ImGetModule"};
TProcVarUncalled ImGetName{"ImGetName"};
TProcVarUncalled ImGetDWord{"ImGetDWord"};
TProcVarUncalled ImGetString{"ImGetString"};
TProcVarUncalled NmRegister{"NmRegister"};
TProcVarUncalled NmUnregister{"NmUnregister"};
TProcVarUncalled NmGetCount{"NmGetCount"};
TProcVarUncalled NmFind{"NmFind"};
TProcVarUncalled NmGetByIndex{"NmGetByIndex"};
TProcVarUncalled NmRenameByIndex{"NmRenameByIndex"};

namespace {

// The loader binds from top to bottom and stops at the first missing name. If CmInstallConduit,
// the eighth entry, were absent, the seven before it would hold addresses and CmInstallCreator and
// the rest would not be looked up. A variable left out of this list would never be bound or
// cleared.
TProcVarBase* const kProcedures[] = {
    &CmGetLibVersion,
    &CmConvertCreatorIDToString,
    &CmConvertStringToCreatorID,
    &CmGetConduitCount,
    &CmGetCreatorIDList,
    &CmGetConduitCreatorID,
    &CmGetConduitByCreator,
    &CmInstallConduit,
    &CmInstallCreator,
    &CmRemoveConduitByCreatorID,
    &CmSetCreatorPriority,
    &CmGetCreatorPriority,
    &CmSetCreatorName,
    &CmGetCreatorName,
    &CmSetCreatorDirectory,
    &CmGetCreatorDirectory,
    &CmSetCreatorRemote,
    &CmGetCreatorRemote,
    &CmSetCreatorUser,
    &CmGetCreatorUser,
    &CmSetCreatorTitle,
    &CmGetCreatorTitle,
    &CmSetCreatorInfo,
    &CmGetCreatorInfo,
    &CmSetCreatorFile,
    &CmGetCreatorFile,
    &CmGetCreatorType,
    &CmSetCreatorIntegrate,
    &CmGetCreatorIntegrate,
    &CmSetCreatorModule,
    &CmGetCreatorModule,
    &CmSetCreatorArgument,
    &CmGetCreatorArgument,
    &CmSetComPort,
    &CmGetComPort,
    &CmSetBackupConduit,
    &CmGetBackupConduit,
    &CmSetNotifierDll,
    &CmGetNotifierDll,
    &CmSetPCIdentifier,
    &CmGetPCIdentifier,
    &CmGetCorePath,
    &CmSetCorePath,
    &CmGetHotSyncExecPath,
    &CmSetHotSyncExecPath,
    &CmSetCreatorValueDword,
    &CmGetCreatorValueDword,
    &CmSetCreatorValueString,
    &CmGetCreatorValueString,
    &CmRestoreHotSyncSettings,
    &PiSetValueDword,
    &PiGetValueDword,
    &PiSetValueString,
    &PiGetValueString,
    &PiSetHotsyncValueDword,
    &PiGetHotsyncValueDword,
    &PiSetHotsyncValueString,
    &PiGetHotsyncValueString,
    &ImRegister,
    &ImRegisterID,
    &ImUnregisterID,
    &ImSetDirectory,
    &ImSetExtension,
    &ImSetMask,
    &ImSetModule,
    &ImSetName,
    &ImSetDWord,
    &ImSetString,
    &ImGetDirectory,
    &ImGetExtension,
    &ImGetMask,
    &ImGetModule,
    &ImGetName,
    &ImGetDWord,
    &ImGetString,
    &NmRegister,
    &NmUnregister,
    &NmGetCount,
    &NmFind,
    &NmGetByIndex,
    &NmRenameByIndex,
};

}  // namespace

namespace hskCondMgre {

// Constant-initialized, so the unit is ready before any dynamic initializer runs. The library is
// loaded by its full path when a HotSync folder is known, and a failed load ends the start-up
// after the box. __LINE__ gives a line of this initializer, which is the place a missing name is
// reported with.
constinit TPalmLibraryUnit Unit{
    {"CONDMGR.DLL", "hskCondMgre: Unable to load condmgr.dll", kProcedures,
     TPalmLibraryPlace::HotSyncFolder, TPalmLibraryMissing::AbortsStartUp},
    __FILE__,
    __LINE__};

// Passes the function, not the folder, so the lookup happens inside the loader. Pair each call
// with one Finalize: Start clears the loaded flag first, so a second call would load the library
// again, while Finalize releases it once.
void Initialize() {
  Unit.Start(&GetHotSyncPath);
}

// Also right after an Initialize that threw: the library is released if it had loaded, and the
// names bound before the failure are cleared.
void Finalize() noexcept {
  Unit.Stop();
}

}  // namespace hskCondMgre

// Unlike Initialize, shows no box and raises no EAbort when the library does not load; the outcome
// is then to be read from Unit.LibLoaded. A missing name still raises the assertion.
void LoadCondMgr() {
  hskCondMgre::Unit.Load(&GetHotSyncPath);
}
