#include "desktop/standins/HotSyncHost.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "conduit/hskPalmComp.h"
#include "desktop/PdbFile.h"
#include "os/Library.h"
#include "os/Module.h"
#include "os/Registry.h"
#include "rtl/CallingConvention.h"
#include "rtl/FileNames.h"

EHotSyncHostError::~EHotSyncHostError() = default;

namespace {

namespace fs = std::filesystem;

// The libraries of a desktop, beside the host program.
constexpr const char* kLibraries[] = {"userdata.dll", "sync20.dll",  "instaide.dll",
                                      "hslog20.dll",  "CONDMGR.DLL", "hsapi.dll"};

using TRegistrationExport = std::int32_t(KVR_CDECL*)();
using TProgressCallback = void(KVR_CDECL*)(const char* text);
using TOpenConduit = std::int32_t(KVR_CDECL*)(TProgressCallback progress, const void* props);
using TCfgConduit = std::int32_t(KVR_CDECL*)(std::int32_t type, void* info, std::uint32_t* size);
using TSyncSetHandheldFolder = std::int32_t(KVR_CDECL*)(const char* folder);

#pragma pack(push, 1)

// What the host tells a conduit about the HotSync it runs; the conduit of this project only
// hands it on. (The configuration record is the one the conduit declares, ThskCfgConduitInfo.)
struct THostSyncProperties {
  std::int32_t SyncType;  // 0: synchronise the files
  char UserName[256];
  char UserFolder[256];
  char ConduitFolder[256];
  char HandheldFolder[256];
};

#pragma pack(pop)

// A library loaded for the length of one command.
class TLoadedLibrary {
 public:
  explicit TLoadedLibrary(const std::string& fileName)
      : fileName_(fileName), handle_(os::LoadLib(fileName)) {
    if (handle_ == 0) {
      throw EHotSyncHostError(Format("Cannot load %s: %s", {fileName, os::LastLoadError()}));
    }
  }
  ~TLoadedLibrary() { os::FreeLib(handle_); }
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

  template <typename Fn>
  Fn Find(const char* name) const {
    TProcAddress address = os::FindProc(handle_, name);
    if (address == nullptr) {
      throw EHotSyncHostError(Format("%s has no entry point %s", {fileName_, name}));
    }
    return reinterpret_cast<Fn>(address);
  }

 private:
  std::string fileName_;
  os::LibraryHandle handle_;
};

std::string HostFolder() {
  return ExtractFilePath(os::HostProgramFileName());
}

std::string FullFolderName(const std::string& folder) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(folder), error);
  if (error) throw EHotSyncHostError(Format("%s is not a folder name", {folder}));
  return IncludeTrailingPathDelimiter(path.lexically_normal().make_preferred().string());
}

std::string FullFileName(const std::string& file) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(file), error);
  if (error) throw EHotSyncHostError(Format("%s is not a file name", {file}));
  return path.lexically_normal().make_preferred().string();
}

bool SameFolder(const std::string& a, const std::string& b) {
#if defined(_WIN32)
  return AnsiSameText(a, b);
#else
  return a == b;
#endif
}

void CopyText(char* buffer, std::size_t size, const std::string& text) {
  std::memset(buffer, 0, size);
  std::memcpy(buffer, text.data(), std::min(text.size(), size - 1));
}

std::ostream* progressOut = nullptr;

void KVR_CDECL ShowProgress(const char* text) {
  if (progressOut != nullptr && text != nullptr) {
    *progressOut << "  progress: " << TerminalText(text) << "\n";
  }
}

const char* ActivityName(std::int32_t activity) {
  switch (activity) {
    case -1:
      return "text";
    case 19:
      return "start";
    case 20:
      return "end";
    case 21:
      return "failed";
    default:
      return "other";
  }
}

std::string Hex(std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

// A record's bytes as the texts they hold, each ended by a zero byte; other bytes below 32 are
// shown as \xNN.
std::string RecordFields(const TPdbBytes& bytes) {
  std::string shown;
  std::string field;
  bool open = false;
  for (std::uint8_t byte : bytes) {
    if (byte == 0) {
      shown += " \"" + TerminalText(field) + "\"";
      field.clear();
      open = false;
      continue;
    }
    open = true;
    if (byte < 32) {
      field += "\\x" + Hex(byte, 2);
    } else {
      field += static_cast<char>(byte);
    }
  }
  if (open) shown += " \"" + TerminalText(field) + "\" (no final zero byte)";
  return shown;
}

std::string RecordFlags(const TPdbRecord& record) {
  std::string flags;
  if (record.Attributes & pdbRecAttrDelete) flags += " deleted";
  if (record.Attributes & pdbRecAttrDirty) flags += " dirty";
  if (record.Attributes & pdbRecAttrBusy) flags += " busy";
  if (record.Attributes & pdbRecAttrSecret) flags += " secret";
  return flags;
}

}  // namespace

THotSyncHost::THotSyncHost(std::ostream& out) : out_(out) {}

TPalmDesktop THotSyncHost::InstalledDesktop() const {
  TPalmDesktop desktop(HostFolder());
  if (!desktop.Installed()) {
    throw EHotSyncHostError(
        Format("No desktop is installed in %s: run \"hotsync install DIR\" and use the host "
               "program in DIR",
               {desktop.Folder()}));
  }
  std::optional<os::RegistryValue> value =
      os::ReadCurrentUserValue(kPilotDesktopCoreKey, kHotSyncPathValue);
  const std::string registered =
      value && value->kind == os::RegistryValueKind::Text ? ExtractFilePath(value->text) : "";
  if (!SameFolder(registered, desktop.Folder())) {
    out_ << "Warning: the registry names the HotSync folder \"" << TerminalText(registered)
         << "\", not this desktop; the conduit looks for the Palm libraries there\n";
  }
  return desktop;
}

void THotSyncHost::Install(const std::string& folder) {
  const std::string target = FullFolderName(folder);
  const std::string source = HostFolder();
  const std::string program = os::HostProgramFileName();
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw EHotSyncHostError(Format("Cannot create the folder %s", {target}));
  if (!SameFolder(source, target)) {
    std::vector<std::string> files(std::begin(kLibraries), std::end(kLibraries));
    files.push_back(program.substr(source.size()));
    for (const std::string& file : files) {
      if (!fs::is_regular_file(source + file, error)) {
        throw EHotSyncHostError(Format("%s is missing beside the host program", {source + file}));
      }
      // Removed first: the C++ library of the Windows target does not overwrite a file.
      fs::remove(target + file, error);
      fs::copy_file(source + file, target + file, error);
      if (error) {
        throw EHotSyncHostError(
            Format("Cannot copy %s to %s: %s", {file, target, error.message()}));
      }
    }
  }
  TPalmDesktop desktop(target);
  if (!desktop.Installed()) {
    desktop.SetCorePath(target);
    desktop.AddUser(kDesktopUserName, kDesktopUserDirectory);
  }
  const std::string hotSyncPath = target + program.substr(source.size());
  if (!os::WriteCurrentUserText(kPilotDesktopCoreKey, kHotSyncPathValue, hotSyncPath)) {
    throw EHotSyncHostError(Format("Cannot write the registry value %s", {kHotSyncPathValue}));
  }
  out_ << "Palm desktop installed in " << TerminalText(target) << "\n";
  for (const TDesktopUser& user : desktop.Users()) {
    out_ << "  user \"" << TerminalText(user.Name) << "\", folder "
         << TerminalText(desktop.UserFolder(user)) << "\n";
  }
  out_ << "  " << kHotSyncPathValue << " = " << TerminalText(hotSyncPath) << "\n";
}

bool THotSyncHost::CallRegistrationExport(const std::string& library, const char* name) {
  InstalledDesktop();
  TLoadedLibrary loaded(FullFileName(library));
  const std::int32_t result = loaded.Find<TRegistrationExport>(name)();
  out_ << name << " answered " << result;
  if (result == 1) {
    out_ << " (S_FALSE: the library holds no conduit component)";
  } else if (static_cast<std::uint32_t>(result) == 0x80004005u) {
    out_ << " (E_FAIL)";
  } else if (result != 0) {
    out_ << " (a Palm result code)";
  }
  out_ << "\n";
  return result == 0;
}

bool THotSyncHost::Register(const std::string& library) {
  return CallRegistrationExport(library, "DllRegisterServer");
}

bool THotSyncHost::Unregister(const std::string& library) {
  return CallRegistrationExport(library, "DllUnregisterServer");
}

bool THotSyncHost::RunConduit(const TPalmDesktop& desktop, const TDesktopUser& user,
                              const TConduitEntry& conduit, const std::string& handheld) {
  out_ << "Conduit " << TerminalText(conduit.Creator) << " \"" << TerminalText(conduit.Title)
       << "\", priority " << conduit.Priority << ": " << TerminalText(conduit.Name) << "\n";
  try {
    TLoadedLibrary library(conduit.Name);
    const auto openConduit = library.Find<TOpenConduit>("OpenConduit");
    THostSyncProperties props{};
    CopyText(props.UserName, sizeof props.UserName, user.Name);
    CopyText(props.UserFolder, sizeof props.UserFolder, desktop.UserFolder(user));
    CopyText(props.ConduitFolder, sizeof props.ConduitFolder,
             IncludeTrailingPathDelimiter(desktop.UserFolder(user)) + conduit.Directory);
    CopyText(props.HandheldFolder, sizeof props.HandheldFolder, handheld);
    progressOut = &out_;
    const std::int32_t result = openConduit(&ShowProgress, &props);
    progressOut = nullptr;
    out_ << "  OpenConduit answered " << result << "\n";
    return result == 0;
  } catch (const Exception& e) {
    out_ << "  " << TerminalText(e.Message()) << "\n";
    return false;
  }
}

bool THotSyncHost::Sync(const std::string& handheldFolder) {
  TPalmDesktop desktop = InstalledDesktop();
  const std::vector<TDesktopUser> users = desktop.Users();
  if (users.empty()) throw EHotSyncHostError("The desktop has no user");
  const std::string handheld = FullFolderName(handheldFolder);
  std::error_code error;
  fs::create_directories(handheld, error);
  if (error) throw EHotSyncHostError(Format("Cannot create the handheld folder %s", {handheld}));

  std::vector<TConduitEntry> conduits = desktop.Conduits();
  std::stable_sort(
      conduits.begin(), conduits.end(),
      [](const TConduitEntry& a, const TConduitEntry& b) { return a.Priority < b.Priority; });

  // The Sync Manager of this desktop reaches the handheld folder; the conduits load the same
  // library by its name, so they find it loaded already.
  TLoadedLibrary syncManager(desktop.FileName("sync20.dll"));
  const auto setHandheld = syncManager.Find<TSyncSetHandheldFolder>("SyncSetHandheldFolder");
  if (setHandheld(handheld.c_str()) != 0) {
    throw EHotSyncHostError(Format("The handheld folder %s cannot be used", {handheld}));
  }

  const std::uint64_t logStart = desktop.LogEnd();
  desktop.AddLogEntry({-1, HotSyncLogTime(), "HotSync started for " + users.front().Name});
  out_ << "HotSync of \"" << TerminalText(users.front().Name) << "\" with the handheld "
       << TerminalText(handheld) << "\n";
  bool ok = true;
  if (conduits.empty()) out_ << "No conduit is registered\n";
  for (const TConduitEntry& conduit : conduits) {
    if (!RunConduit(desktop, users.front(), conduit, handheld)) ok = false;
  }
  setHandheld(nullptr);
  desktop.AddLogEntry({-1, HotSyncLogTime(), ok ? "HotSync completed" : "HotSync failed"});

  out_ << "HotSync log:\n";
  for (const THotSyncLogEntry& entry : desktop.LogEntries(logStart)) {
    out_ << "  " << (entry.Time.empty() ? std::string(19, ' ') : entry.Time) << "  "
         << ActivityName(entry.Activity) << (entry.Activity == -1 ? "  " : "   ")
         << TerminalText(entry.Text) << "\n";
  }
  return ok;
}

bool THotSyncHost::Configure(const std::string& creator) {
  TPalmDesktop desktop = InstalledDesktop();
  const std::optional<TConduitEntry> conduit = desktop.FindConduit(creator);
  if (!conduit) {
    throw EHotSyncHostError(Format("No conduit is registered for the creator %s", {creator}));
  }
  const std::vector<TDesktopUser> users = desktop.Users();
  TLoadedLibrary library(conduit->Name);
  const auto cfgConduit = library.Find<TCfgConduit>("CfgConduit");
  ThskCfgConduitInfo info{};
  info.InfoSize = sizeof info;
  for (std::size_t i = 0; i < 4 && i < creator.size(); ++i) {
    info.CreatorCode |= static_cast<std::uint32_t>(static_cast<unsigned char>(creator[i]))
                        << (8 * i);
  }
  if (!users.empty()) {
    CopyText(info.LocalDirectory, sizeof info.LocalDirectory,
             IncludeTrailingPathDelimiter(desktop.UserFolder(users.front())) + conduit->Directory);
  }
  std::uint32_t size = sizeof info;
  const std::int32_t result = cfgConduit(0, &info, &size);
  out_ << "CfgConduit answered " << result << "; new sync type " << info.NewSyncType
       << ", sync preference " << info.SyncPreference << "\n";
  return result == 0;
}

bool THotSyncHost::Show(const std::string& handheldFolder) {
  const std::string handheld = FullFolderName(handheldFolder);
  std::error_code error;
  if (!fs::is_directory(handheld, error)) {
    throw EHotSyncHostError(Format("The handheld folder %s does not exist", {handheld}));
  }
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(handheld, error)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && AnsiSameText(name.substr(name.size() - 4), ".pdb")) {
      files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end());
  out_ << "Handheld " << TerminalText(handheld) << ": " << files.size() << " database"
       << (files.size() == 1 ? "" : "s") << "\n";
  bool ok = true;
  for (const std::string& file : files) {
    std::ifstream in(handheld + file, std::ios::binary);
    const TPdbBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TPdbDatabase database;
    try {
      database = ReadPdb(bytes);
    } catch (const Exception& e) {
      out_ << TerminalText(file) << ": not a Palm record database: " << TerminalText(e.Message())
           << "\n";
      ok = false;
      continue;
    }
    out_ << "\"" << TerminalText(database.Name) << "\" (" << TerminalText(file) << "): type "
         << TerminalText(PdbCodeText(database.Type)) << ", creator "
         << TerminalText(PdbCodeText(database.Creator)) << ", version " << database.Version
         << ", modification number " << database.ModificationNumber << ", "
         << database.Records.size() << " record" << (database.Records.size() == 1 ? "" : "s")
         << ", AppInfo block of " << database.AppInfo.size() << " bytes\n";
    for (std::size_t i = 0; i < database.Records.size(); ++i) {
      const TPdbRecord& record = database.Records[i];
      out_ << "  " << i << ": ID $" << Hex(record.ID, 6) << ", category "
           << static_cast<int>(record.Category) << RecordFlags(record) << ":"
           << RecordFields(record.Bytes) << "\n";
    }
  }
  return ok;
}

std::string TerminalText(const std::string& text) {
#if defined(_WIN32)
  return text;
#else
  // Unicode code points of the bytes 0x80 to 0x9F of code page 1252; the five unassigned ones
  // stand for themselves.
  static constexpr char16_t kHighRow[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string utf8;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char32_t code = byte >= 0x80 && byte < 0xA0 ? kHighRow[byte - 0x80] : byte;
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
#endif
}
