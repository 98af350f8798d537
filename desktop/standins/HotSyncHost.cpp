/*
 * Carries out the commands of the host program: installing a desktop, registering conduits,
 * running or configuring them, and showing or editing a handheld folder. Commands that need a
 * desktop get it from the folder of the running program, then load a conduit library for the
 * length of the command and call its exports by name. A HotSync first points the Sync Manager
 * library at the handheld folder, then runs the conduits one after another between two log
 * entries. Conduit progress reaches the output stream through a variable of this file, because the
 * callback carries no context. Commands that cannot go on throw EHotSyncHostError, while a
 * conduit's failing answer is printed and becomes a false result.
 */
#include "desktop/standins/HotSyncHost.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "conduit/hskPalmComp.h"
#include "desktop/HandheldSimulator.h"
#include "desktop/PdbFile.h"
#include "desktop/standins/Terminal.h"
#include "forms/FormWindows.h"
#include "os/Library.h"
#include "os/Locale.h"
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
  // Packed to single bytes, the record takes 4 + 4 * 256 = 1028 bytes, with the texts at offsets
  // 4, 260, 516 and 772. It crosses a library boundary as an untyped pointer, so the compiler
  // cannot notice a change of order or size here.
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
    // Throwing from the constructor means that the destructor does not run, so a handle of 0 is
    // not handed to FreeLib.
    if (handle_ == 0) {
      throw EHotSyncHostError(Format("Cannot load %s: %s", {fileName, os::LastLoadError()}));
    }
  }
  // Function pointers obtained from Find point into the library and must not be called after this,
  // so the object has to outlive their last use.
  ~TLoadedLibrary() { os::FreeLib(handle_); }
  // A copy would hold the same handle and free it a second time.
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

  // Fn must be the exact function pointer type of the export, calling convention included. The
  // cast cannot check it, and a mismatch would corrupt the call.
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

// The result keeps its trailing path delimiter. Callers rely on that when they append a file name
// directly, or cut the folder off the program's path by its length.
std::string HostFolder() {
  return ExtractFilePath(os::HostProgramFileName());
}

// Makes the name absolute against the current directory and resolves "." and ".." by text alone,
// so the folder need not exist yet. The trailing delimiter gives folders one form for SameFolder
// and lets a file name be appended directly.
std::string FullFolderName(const std::string& folder) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(folder), error);
  if (error) throw EHotSyncHostError(Format("%s is not a folder name", {folder}));
  return IncludeTrailingPathDelimiter(path.lexically_normal().make_preferred().string());
}

// Like FullFolderName, but without a trailing delimiter, so that the result can be compared with
// the library name in a conduit entry.
std::string FullFileName(const std::string& file) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(file), error);
  if (error) throw EHotSyncHostError(Format("%s is not a file name", {file}));
  return path.lexically_normal().make_preferred().string();
}

// Windows file names ignore case, so the comparison there does too. It compares text only, which
// is why both sides should be in the same full form. EntryOfLibrary uses it for file names as
// well.
bool SameFolder(const std::string& a, const std::string& b) {
#if defined(_WIN32)
  return AnsiSameText(a, b);
#else
  return a == b;
#endif
}

// Fills the whole buffer with zeros first, so the text is ended even when it is cut: 300
// characters into a 256-byte buffer leave 255 and a zero byte. The size must be at least 1, since
// size - 1 would wrap around at 0.
void CopyText(char* buffer, std::size_t size, const std::string& text) {
  std::memset(buffer, 0, size);
  std::memcpy(buffer, text.data(), std::min(text.size(), size - 1));
}

// The progress callback receives nothing but the text, so the stream has to be found here.
// RunConduit sets it just before OpenConduit; while it is null, progress texts are dropped. Being
// a single variable, it serves one running conduit at a time.
std::ostream* progressOut = nullptr;

void KVR_CDECL ShowProgress(const char* text) {
  if (progressOut != nullptr && text != nullptr) {
    *progressOut << "  progress: " << TerminalText(text) << "\n";
  }
}

// Writes the digits from the right, taking the lowest four bits each time, and pads with zeros:
// Hex(10, 2) gives "0A". Bits beyond the requested digits are dropped.
std::string Hex(std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  }
  return text;
}

// What an entry point's answer means. The registration exports answer Windows' result codes or
// a Palm result code; OpenConduit and CfgConduit 0 for success, -1 for a failure of their own, or
// a Palm result code.
enum class TAnswerKind { Registration, Conduit };

constexpr std::int32_t kSOk = 0;
constexpr std::int32_t kSFalse = 1;
// The constant does not fit a signed 32-bit integer as written; the cast gives -2147467259, the
// value in which the export's signed answer arrives.
constexpr auto kEFail = static_cast<std::int32_t>(0x80004005u);

struct TAnswerName {
  std::int32_t code;
  const char* name;
};

// The Palm result codes that the stand-ins and the conduits answer.
constexpr TAnswerName kPalmAnswers[] = {
    {-1000, "a Conduit Manager error"},
    {-1001, "the index is out of range"},
    {-1003, "the conduit is not registered"},
    {-1004, "not enough memory"},
    {-1005, "the creator ID is already registered"},
    {-1006, "the conduit entries cannot be reached"},
    {-1007, "the conduit could not be installed"},
    {-1008, "the value could not be set"},
    {-1010, "the buffer is too small"},
    {-1012, "the creator ID is not valid"},
    {-1013, "a pointer is not valid"},
    {-1017, "not supported"},
    {4209, "a pointer is not valid"},
    {4211, "the buffer size is not valid"},
    {4217, "the configuration request is not supported"},
    {16385, "an unknown error"},
    {16387, "not found"},
    {16388, "the database could not be opened"},
    {16393, "no write access"},
    {16394, "the handheld is not connected"},
    {16395, "the database exists already"},
    {16396, "the database is open already"},
    {16397, "no database is open"},
    {16399, "an argument is not valid"},
    {16402, "the buffer is too small"},
    {16404, "the handheld's storage is full"},
    {16405, "a system error on the handheld"},
    {16406, "out of memory on the desktop"},
    {16407, "a parameter is not valid"},
    {268452867, "too many open databases"},
};

// The same number can mean different things by kind: 1 is S_FALSE from a registration export but
// an unknown code from a conduit. The names that belong to the kind are set first, and the Palm
// table is searched only for what they leave open.
std::string AnswerText(TAnswerKind kind, std::int32_t answer) {
  std::string number = IntToStr(answer);
  const char* name = nullptr;
  if (kind == TAnswerKind::Registration) {
    if (answer == kSOk) name = "S_OK: succeeded";
    if (answer == kSFalse) name = "S_FALSE: the library holds no conduit component";
    if (answer == kEFail) name = "E_FAIL: failed";
    // Windows' result codes are written in hexadecimal.
    if (answer < -0xFFFF) number = "0x" + Hex(static_cast<std::uint32_t>(answer), 8);
  } else {
    if (answer == 0) name = "succeeded";
    if (answer == -1) name = "failed";
  }
  for (const TAnswerName& palm : kPalmAnswers) {
    // The null test keeps a name that was already found, so the kind's own meaning wins over the
    // table.
    if (name == nullptr && palm.code == answer) name = palm.name;
  }
  return number + " (" + (name != nullptr ? name : "a result code unknown to this host") + ")";
}

// A record's bytes as the texts they hold, each ended by a zero byte; other bytes below 32 are
// shown as \xNN.
std::string RecordFields(const TPdbBytes& bytes) {
  std::string shown;
  std::string field;
  // Tells whether bytes have come since the last zero byte. The bytes A, 0, 0, B show as "A" ""
  // and "B" with the note on the missing zero, while a record that ends in a zero byte gets no
  // extra empty text.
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

// Each word brings its own leading space, so the result can follow the category directly, and a
// record without flags adds nothing.
std::string RecordFlags(const TPdbRecord& record) {
  std::string flags;
  if (record.Attributes & pdbRecAttrDelete) flags += " deleted";
  if (record.Attributes & pdbRecAttrDirty) flags += " dirty";
  if (record.Attributes & pdbRecAttrBusy) flags += " busy";
  if (record.Attributes & pdbRecAttrSecret) flags += " secret";
  return flags;
}

// The full name of a handheld folder, which must exist unless `create`, in which case it is made.
std::string HandheldFolder(const std::string& folder, bool create) {
  const std::string handheld = FullFolderName(folder);
  std::error_code error;
  // The overload with an error code does not throw, so a path that cannot be examined is treated
  // like a folder that does not exist.
  if (fs::is_directory(handheld, error)) return handheld;
  if (!create) {
    throw EHotSyncHostError(Format(
        "The handheld folder %s does not exist (give --create to make a new, empty handheld)",
        {handheld}));
  }
  fs::create_directories(handheld, error);
  if (error) throw EHotSyncHostError(Format("Cannot create the handheld folder %s", {handheld}));
  return handheld;
}

// The conduit entry of the desktop that names the library, if any.
std::optional<TConduitEntry> EntryOfLibrary(const TPalmDesktop& desktop,
                                            const std::string& library) {
  // Returns a copy of the first match, which stays valid after the list of conduits is gone and
  // whatever happens to the registration later.
  for (const TConduitEntry& entry : desktop.Conduits()) {
    if (SameFolder(entry.Name, library)) return entry;
  }
  return std::nullopt;
}

// The news reader's configuration database and the fields of its records.
constexpr const char* kConfigurationDatabase = "DBConfKvrnd";
constexpr std::size_t kConfigurationFields = 6;  // Num, Dado, Versao, Site, Usuario, Senha
constexpr std::size_t kSiteField = 3;
constexpr std::size_t kUserField = 4;
constexpr std::size_t kPasswordField = 5;

// The fields of a configuration record: six texts, each ended by a zero byte.
std::optional<std::vector<std::string>> ConfigurationFields(const std::uint8_t* bytes,
                                                            std::size_t size) {
  // Starts with one empty field, and each zero byte except the last opens another. Six zero bytes
  // therefore give 1 + 5 = 6 empty fields, which is a valid record, whereas "a", 0, "b", 0 gives
  // two and is refused.
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) {
      fields.back() += static_cast<char>(bytes[i]);
    } else if (i + 1 < size) {
      fields.emplace_back();
    }
  }
  // The size is tested first, because bytes[size - 1] would lie outside the buffer for an empty
  // record.
  if (size == 0 || bytes[size - 1] != 0 || fields.size() != kConfigurationFields) {
    return std::nullopt;
  }
  return fields;
}

// An open database of a handheld simulator, closed when it goes.
class TOpenDatabase {
 public:
  TOpenDatabase(THandheldSimulator& handheld, std::uint8_t handle)
      : handheld_(handheld), handle_(handle) {}
  // Covers the paths left by an exception, where the result of closing cannot be reported and is
  // dropped. The simulator is held by reference, so it must be declared before this object and
  // outlive it.
  ~TOpenDatabase() {
    if (!closed_) handheld_.SyncCloseDB(handle_);
  }
  TOpenDatabase(const TOpenDatabase&) = delete;
  TOpenDatabase& operator=(const TOpenDatabase&) = delete;

  std::uint8_t Handle() const noexcept { return handle_; }
  // Closes it now, answering the simulator's result (the database is written back then).
  std::int32_t Close() {
    // Set before the call, so the destructor does not close the handle again even when this close
    // answers an error.
    closed_ = true;
    return handheld_.SyncCloseDB(handle_);
  }

 private:
  THandheldSimulator& handheld_;
  std::uint8_t handle_;
  bool closed_ = false;
};

// Turns a simulator result into an exception unless it is SYNCERR_NONE. The word passed as `what`,
// such as "Opening", begins the message.
void CheckHandheld(std::int32_t result, const char* what) {
  if (result != SYNCERR_NONE) {
    throw EHotSyncHostError(
        Format("%s of \"%s\" on the handheld answered %s",
               {what, kConfigurationDatabase, AnswerText(TAnswerKind::Conduit, result)}));
  }
}

}  // namespace

// Both streams are kept as references and must outlive the host.
THotSyncHost::THotSyncHost(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

TPalmDesktop THotSyncHost::InstalledDesktop() const {
  // The desktop is chosen by where the program lies, not by the registry. The registry value is
  // read afterwards and can only cause a warning.
  TPalmDesktop desktop(HostFolder());
  if (!desktop.Installed()) {
    throw EHotSyncHostError(
        Format("No desktop is installed in %s: run \"hotsync install DIR\" and use the host "
               "program in DIR",
               {desktop.Folder()}));
  }
  std::optional<os::RegistryValue> value =
      os::ReadCurrentUserValue(kPilotDesktopCoreKey, kHotSyncPathValue);
  // The value names the program file, so its folder part is compared. A value that is absent or
  // not a text becomes an empty name, which differs from the desktop's folder and so brings the
  // warning.
  const std::string registered =
      value && value->kind == os::RegistryValueKind::Text ? ExtractFilePath(value->text) : "";
  if (!SameFolder(registered, desktop.Folder())) {
    err_ << "hotsync: warning: the registry names the HotSync folder \"" << registered
         << "\", not this desktop; the conduit looks for the Palm libraries there\n";
  }
  return desktop;
}

void THotSyncHost::AddLogEntry(TPalmDesktop& desktop, const THotSyncLogEntry& entry) {
  desktop.AddLogEntry(entry);
  out_ << "  log  " << TerminalText(HotSyncLogLine(entry)) << "\n";
}

// The order matters: files first, then the desktop's own data, and the registry value last. An
// installation that fails while copying throws before the registry is pointed at the incomplete
// folder.
void THotSyncHost::Install(const std::string& folder) {
  const std::string target = FullFolderName(folder);
  const std::string source = HostFolder();
  const std::string program = os::HostProgramFileName();
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw EHotSyncHostError(Format("Cannot create the folder %s", {target}));
  // Installing into the host's own folder must skip the copying, because the removal below would
  // delete the very file that is to be copied.
  if (!SameFolder(source, target)) {
    std::vector<std::string> files(std::begin(kLibraries), std::end(kLibraries));
    files.push_back(program.substr(source.size()));
    for (const std::string& file : files) {
      if (!fs::is_regular_file(source + file, error)) {
        throw EHotSyncHostError(Format("%s is missing beside the host program", {source + file}));
      }
      // Removed first: the C++ library of the Windows target does not overwrite a file.
      fs::remove(target + file, error);
      // The copy sets `error` anew, so only its own outcome is tested; a removal that failed
      // matters only if the copy then fails too.
      fs::copy_file(source + file, target + file, error);
      if (error) {
        throw EHotSyncHostError(
            Format("Cannot copy %s to %s: %s", {file, target, error.message()}));
      }
    }
  }
  TPalmDesktop desktop(target);
  // Only a folder without a desktop receives the core path and the first user, so repeating the
  // installation does not add the user again.
  if (!desktop.Installed()) {
    desktop.SetCorePath(target);
    desktop.AddUser(kDesktopUserName, kDesktopUserDirectory);
  }
  const std::string hotSyncPath = target + program.substr(source.size());
  if (!os::WriteCurrentUserText(kPilotDesktopCoreKey, kHotSyncPathValue, hotSyncPath)) {
    throw EHotSyncHostError(Format("Cannot write the registry value %s", {kHotSyncPathValue}));
  }
  out_ << "Palm desktop installed in " << target << "\n";
  for (const TDesktopUser& user : desktop.Users()) {
    out_ << "  user \"" << TerminalText(user.Name) << "\", folder " << desktop.UserFolder(user)
         << "\n";
  }
  out_ << "  " << kHotSyncPathValue << " = " << hotSyncPath << "\n";
}

bool THotSyncHost::CallRegistrationExport(const std::string& library, const char* name) {
  const TPalmDesktop desktop = InstalledDesktop();
  const std::string file = FullFileName(library);
  // Looked up before the call, since the export may change the registration. A failure can only be
  // explained by the state the library found.
  const std::optional<TConduitEntry> before = EntryOfLibrary(desktop, file);
  std::int32_t result = 0;
  {
    // The inner block unloads the library before its answer is reported; only the plain number is
    // carried out of it.
    TLoadedLibrary loaded(file);
    result = loaded.Find<TRegistrationExport>(name)();
  }
  out_ << name << " answered " << AnswerText(TAnswerKind::Registration, result) << "\n";
  // Only S_OK counts as success. S_FALSE, which is no error code in Windows' own terms, also ends
  // in false here.
  if (result == kSOk) return true;
  const bool registering = std::strcmp(name, "DllRegisterServer") == 0;
  // A hint is given only when the earlier state accounts for the failure: registering what was
  // present, or unregistering what was absent. In other cases the printed answer has to suffice.
  if (registering && before) {
    err_ << "hotsync register: the conduit " << file
         << " is already registered with this desktop, for the creator "
         << TerminalText(before->Creator) << "; unregister it first to register it anew\n";
  } else if (!registering && !before) {
    err_ << "hotsync unregister: the conduit " << file << " is not registered with this desktop\n";
  }
  return false;
}

bool THotSyncHost::Register(const std::string& library) {
  return CallRegistrationExport(library, "DllRegisterServer");
}

bool THotSyncHost::Unregister(const std::string& library) {
  return CallRegistrationExport(library, "DllUnregisterServer");
}

// Runs one conduit and turns an Exception, such as a library that cannot be loaded or lacks
// OpenConduit, into a printed line and false. Sync can therefore go on to the next conduit.
bool THotSyncHost::RunConduit(const TPalmDesktop& desktop, const TDesktopUser& user,
                              const TConduitEntry& conduit, const std::string& handheld) {
  out_ << "Conduit " << TerminalText(conduit.Creator) << " \"" << TerminalText(conduit.Title)
       << "\", priority " << conduit.Priority << ": " << conduit.Name << "\n";
  try {
    TLoadedLibrary library(conduit.Name);
    const auto openConduit = library.Find<TOpenConduit>("OpenConduit");
    // The zero initialisation also sets SyncType to 0, the value for synchronising the files.
    THostSyncProperties props{};
    CopyText(props.UserName, sizeof props.UserName, user.Name);
    CopyText(props.UserFolder, sizeof props.UserFolder, desktop.UserFolder(user));
    // The conduit's directory is relative to the user's folder. Like the other texts, the joined
    // path is cut at 255 characters by CopyText.
    CopyText(props.ConduitFolder, sizeof props.ConduitFolder,
             IncludeTrailingPathDelimiter(desktop.UserFolder(user)) + conduit.Directory);
    CopyText(props.HandheldFolder, sizeof props.HandheldFolder, handheld);
    progressOut = &out_;
    const std::int32_t result = openConduit(&ShowProgress, &props);
    progressOut = nullptr;
    // The line is left open here so that the hint about a missing display can be added to it
    // before the line break.
    out_ << "  OpenConduit answered " << AnswerText(TAnswerKind::Conduit, result);
    // Under Wine without a display no window can be made, and a conduit that shows one fails.
    if (result != 0 && !forms::WindowsCanBeShown()) {
      out_ << ": no window can be shown here, there is no display (under Wine set DISPLAY, or "
              "run scripts/hotsync-wine, which starts a virtual display)";
    }
    out_ << "\n";
    return result == 0;
  } catch (const Exception& e) {
    out_ << "  " << TerminalText(e.Message()) << "\n";
    return false;
  }
}

bool THotSyncHost::Sync(const std::string& handheldFolder, bool create) {
  TPalmDesktop desktop = InstalledDesktop();
  const std::vector<TDesktopUser> users = desktop.Users();
  // Checked before HandheldFolder is called, so a desktop without users does not leave a newly
  // created handheld folder behind.
  if (users.empty()) throw EHotSyncHostError("The desktop has no user");
  const std::string handheld = HandheldFolder(handheldFolder, create);

  std::vector<TConduitEntry> conduits = desktop.Conduits();
  // The sort is stable, so conduits of equal priority keep the desktop's order: priorities 2, 1, 2
  // run as the second, the first, then the third.
  std::stable_sort(
      conduits.begin(), conduits.end(),
      [](const TConduitEntry& a, const TConduitEntry& b) { return a.Priority < b.Priority; });

  // The Sync Manager of this desktop reaches the handheld folder; the conduits load the same
  // library by its name, so they find it loaded already.
  TLoadedLibrary syncManager(desktop.FileName("sync20.dll"));
  const auto setHandheld = syncManager.Find<TSyncSetHandheldFolder>("SyncSetHandheldFolder");
  // Must succeed before any conduit runs, and it comes before the first log entry, so a handheld
  // folder that is refused leaves no "HotSync started" in the log.
  if (setHandheld(handheld.c_str()) != 0) {
    throw EHotSyncHostError(Format("The handheld folder %s cannot be used", {handheld}));
  }

  out_ << "HotSync of \"" << TerminalText(users.front().Name) << "\" with the handheld " << handheld
       << "\n";
  AddLogEntry(desktop, {-1, HotSyncLogTime(), "HotSync started for " + users.front().Name});
  bool ok = true;
  if (conduits.empty()) out_ << "No conduit is registered\n";
  for (const TConduitEntry& conduit : conduits) {
    // The call stands alone in the condition, so the remaining conduits still run after a failure;
    // one failure is enough to make the whole HotSync answer false.
    if (!RunConduit(desktop, users.front(), conduit, handheld)) ok = false;
  }
  // Comes after the last conduit and while syncManager still holds the library, as the function
  // pointer would be invalid once it is unloaded.
  setHandheld(nullptr);
  AddLogEntry(desktop, {-1, HotSyncLogTime(), ok ? "HotSync completed" : "HotSync failed"});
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
    // Puts the first character into the lowest byte: "KVRA" becomes 0x4152564B. The cast to
    // unsigned char stops characters above 127 from being sign-extended over the other bytes.
    // Characters after the fourth are ignored, and a shorter creator leaves zero bytes at the top.
    info.CreatorCode |= static_cast<std::uint32_t>(static_cast<unsigned char>(creator[i]))
                        << (8 * i);
  }
  // Without a user the directory stays an empty text, and the conduit is called all the same.
  if (!users.empty()) {
    CopyText(info.LocalDirectory, sizeof info.LocalDirectory,
             IncludeTrailingPathDelimiter(desktop.UserFolder(users.front())) + conduit->Directory);
  }
  std::uint32_t size = sizeof info;
  const std::int32_t result = cfgConduit(0, &info, &size);
  // The two settings are printed whatever the answer was; fields that the conduit did not write
  // still show the 0 they began with.
  out_ << "CfgConduit answered " << AnswerText(TAnswerKind::Conduit, result) << "; new sync type "
       << info.NewSyncType << ", sync preference " << info.SyncPreference << "\n";
  return result == 0;
}

bool THotSyncHost::Show(const std::string& handheldFolder) {
  const std::string handheld = HandheldFolder(handheldFolder, false);
  std::error_code error;
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(handheld, error)) {
    std::string name = entry.path().filename().string();
    // The length test keeps substr within the name and passes over a file called just ".pdb". The
    // extension is compared without regard to case.
    if (name.size() > 4 && AnsiSameText(name.substr(name.size() - 4), ".pdb")) {
      files.push_back(name);
    }
  }
  // A directory is listed in no particular order, so sorting keeps the output the same from run to
  // run.
  std::sort(files.begin(), files.end());
  out_ << "Handheld " << handheld << ": " << files.size() << " database"
       << (files.size() == 1 ? "" : "s") << "\n";
  bool ok = true;
  for (const std::string& file : files) {
    std::ifstream in(handheld + file, std::ios::binary);
    const TPdbBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TPdbDatabase database;
    try {
      database = ReadPdb(bytes);
    } catch (const Exception& e) {
      out_ << file << ": not a Palm record database: " << TerminalText(e.Message()) << "\n";
      // An unreadable database makes the final result false but does not keep the files after it
      // from being shown.
      ok = false;
      continue;
    }
    out_ << "\"" << TerminalText(database.Name) << "\" (" << file << "): type "
         << TerminalText(PdbCodeText(database.Type)) << ", creator "
         << TerminalText(PdbCodeText(database.Creator)) << ", version " << database.Version
         << ", modification number " << database.ModificationNumber << ", "
         << database.Records.size() << " record" << (database.Records.size() == 1 ? "" : "s")
         << ", AppInfo block of " << database.AppInfo.size() << " bytes\n";
    for (std::size_t i = 0; i < database.Records.size(); ++i) {
      const TPdbRecord& record = database.Records[i];
      // Records are numbered from 0 here, and the ID is shown in six hexadecimal digits. The
      // category is cast to int so that it prints as a number even if its type is a character
      // type.
      out_ << "  " << i << ": ID $" << Hex(record.ID, 6) << ", category "
           << static_cast<int>(record.Category) << RecordFlags(record) << ":"
           << RecordFields(record.Bytes) << "\n";
    }
  }
  return ok;
}

// Opens or creates the database, reads its first record, replaces the given fields and writes the
// record back. Everything that can refuse the existing record or the new length happens before the
// write.
void THotSyncHost::ConfigureHandheld(const std::string& handheldFolder,
                                     const THandheldConfiguration& configuration, bool create) {
  const std::string folder = HandheldFolder(handheldFolder, create);
  THandheldSimulator handheld(folder);
  std::uint8_t handle = 0;
  std::int32_t result = handheld.SyncOpenDB(kConfigurationDatabase, 0, &handle, eDbRead | eDbWrite);
  // Only "not found" leads to creating the database; other errors go on to CheckHandheld and stop
  // the command.
  const bool created = result == SYNCERR_NOT_FOUND;
  if (created) {
    TDbCreateInfo info{};
    info.Creator = PdbCode("KVRA");
    info.DbType = PdbCode("DATA");
    info.Version = 256;
    // Copies the 11 characters without their final zero byte; the zero-initialised structure
    // supplies it.
    std::memcpy(info.Name, kConfigurationDatabase, std::strlen(kConfigurationDatabase));
    result = handheld.SyncCreateDB(&info);
    handle = info.FileHandle;
  }
  // Checked before the handle gets an owner, so a failed opening or creation does not lead to
  // closing a handle that was not given out.
  CheckHandheld(result, created ? "Creating" : "Opening");
  TOpenDatabase database(handheld, handle);

  std::vector<std::uint8_t> buffer(SYNC_READ_BUFFER_SIZE);
  TRawRecordInfo record{};
  record.FileHandle = handle;
  record.RecordIndex = 0;
  record.BufferSize = SYNC_READ_BUFFER_SIZE;
  record.Buffer = buffer.data();
  result = handheld.SyncReadRecordByIndex(&record);
  // Six empty texts are the starting point for a database that has no record yet.
  std::vector<std::string> fields(kConfigurationFields);
  if (result == SYNCERR_NONE) {
    std::optional<std::vector<std::string>> read =
        ConfigurationFields(buffer.data(), record.RecordSize);
    if (!read) {
      throw EHotSyncHostError(
          Format("The first record of \"%s\" on the handheld is not six texts each ended by a zero "
                 "byte; it is left as it is",
                 {kConfigurationDatabase}));
    }
    fields = std::move(*read);
  } else if (result == SYNCERR_NOT_FOUND) {
    record = TRawRecordInfo{};  // a new record: no ID, attributes and category 0
  } else {
    // The result is already known not to be SYNCERR_NONE, so this call throws and the code below
    // is not reached with a failed read.
    CheckHandheld(result, "Reading");
  }
  // An absent value keeps the old text, while a value that is present but empty clears the field.
  if (configuration.Site) fields[kSiteField] = *configuration.Site;
  if (configuration.User) fields[kUserField] = *configuration.User;
  if (configuration.Password) fields[kPasswordField] = *configuration.Password;
  std::string bytes;
  // Builds the form that ConfigurationFields reads: six empty fields become six zero bytes.
  for (const std::string& field : fields) bytes += field + '\0';
  // Tested before the sizes are narrowed, since BufferSize has 16 bits. A longer record would also
  // not fit the buffer with which this method reads it the next time.
  if (bytes.size() > SYNC_READ_BUFFER_SIZE) {
    throw EHotSyncHostError("The configuration record would be too long for the handheld");
  }

  TRawRecordInfo written{};
  written.FileHandle = handle;
  // Carrying over the ID, attributes and category addresses the record that was read, instead of
  // adding another one beside it.
  written.RecordID = record.RecordID;
  written.Attributes = record.Attributes;
  written.CategoryID = record.CategoryID;
  written.RecordSize = static_cast<std::uint32_t>(bytes.size());
  written.BufferSize = static_cast<std::uint16_t>(bytes.size());
  written.Buffer = reinterpret_cast<std::uint8_t*>(bytes.data());
  CheckHandheld(handheld.SyncWriteRec(&written), "Writing");
  // Closed explicitly because the database is written back at this point; left to the destructor,
  // a failure would pass unnoticed and success would be reported.
  CheckHandheld(database.Close(), "Closing");

  // Of the password only the length is printed, so it does not appear on the terminal.
  out_ << "\"" << kConfigurationDatabase << "\" of the handheld " << folder
       << (created ? " (new)" : "") << ", record 1: Site \"" << TerminalText(fields[kSiteField])
       << "\", Usuario \"" << TerminalText(fields[kUserField]) << "\", Senha of "
       << fields[kPasswordField].size() << " characters\n";
}

void THotSyncHost::ShowLog(const std::string& desktopFolder) {
  // Uses the folder given by the caller instead of InstalledDesktop, so the log of another desktop
  // can be read and no registry warning appears.
  TPalmDesktop desktop(FullFolderName(desktopFolder));
  if (!desktop.Installed()) {
    throw EHotSyncHostError(Format("No desktop is installed in %s", {desktop.Folder()}));
  }
  const std::vector<THotSyncLogEntry> entries = desktop.LogEntries();
  out_ << "HotSync log of " << desktop.Folder() << ": " << entries.size() << " entr"
       << (entries.size() == 1 ? "y" : "ies") << "\n";
  for (const THotSyncLogEntry& entry : entries) {
    out_ << "  " << TerminalText(HotSyncLogLine(entry)) << "\n";
  }
}
