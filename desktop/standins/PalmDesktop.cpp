/*
 * Keeps the desktop's state in three section-and-key files and one log, with nothing cached
 * between calls. Readers parse the file afresh; writers read all of it into a TKeyFile, change
 * that in memory and replace the file, so sections and keys they do not know are kept. A
 * TPalmDesktop holds just its folder, so two objects on one folder see each other's saved changes.
 * The log goes another way: entries are appended as escaped lines and read back from a byte
 * offset.
 */
#include "desktop/standins/PalmDesktop.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "rtl/EscapedText.h"
#include "rtl/FileNames.h"

EPalmDesktopError::~EPalmDesktopError() = default;

namespace {

constexpr const char* kDesktopFile = "Desktop.ini";
constexpr const char* kUsersFile = "Users.ini";
constexpr const char* kConduitsFile = "Conduits.ini";
constexpr const char* kLogFile = "HotSync.log";

// A file of sections holding keys, both in the order of the file.
struct TKeyFile {
  struct TSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Values;

    std::string Value(const std::string& key, const std::string& otherwise = {}) const {
      for (const auto& [k, v] : Values) {
        // The first of several equal keys wins, and Set changes that same one, so a value just set
        // is the value read back.
        if (k == key) return v;
      }
      return otherwise;
    }
    void Set(const std::string& key, const std::string& value) {
      // A line break would end the value early: "a\nType=5" would come back as "a" and a separate
      // key Type.
      if (value.find_first_of("\r\n") != std::string::npos) {
        throw EPalmDesktopError(Format("The value of %s holds a line break", {key}));
      }
      for (auto& [k, v] : Values) {
        if (k == key) {
          v = value;
          return;
        }
      }
      Values.emplace_back(key, value);
    }
  };
  std::vector<TSection> Sections;

  TSection* Find(const std::string& name) {
    for (TSection& section : Sections) {
      if (section.Name == name) return &section;
    }
    return nullptr;
  }
  const TSection* Find(const std::string& name) const {
    // Both overloads share one search; the cast holds only as long as the other Find changes
    // nothing.
    return const_cast<TKeyFile*>(this)->Find(name);
  }
  // Appends a missing section at the end, which keeps conduits in installation order. The
  // reference points into the vector, so adding another section may invalidate it.
  TSection& Section(const std::string& name) {
    if (TSection* section = Find(name)) return *section;
    Sections.push_back({name, {}});
    return Sections.back();
  }
};

// A file that cannot be opened gives no sections, so the first write starts from an empty state.
// Lines that are neither a section nor a key are dropped and vanish at the next write.
TKeyFile ReadKeyFile(const std::string& fileName) {
  TKeyFile file;
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of a CR LF ending on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      file.Sections.push_back({line.substr(1, line.size() - 2), {}});
    } else if (std::size_t equals = line.find('=');
               equals != std::string::npos && !file.Sections.empty()) {
      // The split is at the first equals sign: "Path=a=b" gives the key "Path" and the value
      // "a=b".
      file.Sections.back().Values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return file;
}

// Written beside the file and renamed over it, so that a reader never sees half a file.
void WriteWhole(const std::string& fileName, const std::string& contents) {
  const std::string temporary = fileName + ".tmp";
  {
    // The inner block closes the stream before the rename, which Windows generally refuses for a
    // file still open.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << contents;
    // Flushing brings out a failed open or write while the old file is still in place.
    if (!out.flush()) throw EPalmDesktopError(Format("Cannot write %s", {temporary}));
  }
  std::error_code error;
  std::filesystem::rename(temporary, fileName, error);
  if (error) throw EPalmDesktopError(Format("Cannot write %s", {fileName}));
}

void WriteKeyFile(const std::string& fileName, const TKeyFile& file) {
  std::string contents;
  for (const TKeyFile::TSection& section : file.Sections) {
    contents += "[" + section.Name + "]\n";
    for (const auto& [key, value] : section.Values) contents += key + "=" + value + "\n";
  }
  WriteWhole(fileName, contents);
}

// Text that is no number gives `otherwise`, so a damaged entry does not stop a reader.
std::int32_t NumberOr(const std::string& text, std::int32_t otherwise) {
  std::int32_t value = 0;
  return TryStrToInt(text, value) ? value : otherwise;
}

TConduitEntry EntryOf(const TKeyFile::TSection& section) {
  TConduitEntry entry;
  entry.Creator = section.Name;
  entry.Type = NumberOr(section.Value("Type"), 0);
  entry.Name = section.Value("Name");
  entry.Title = section.Value("Title");
  entry.Directory = section.Value("Directory");
  entry.File = section.Value("File");
  entry.Remote = section.Value("Remote");
  // The fallback equals the default of TConduitEntry::Priority; change both together.
  entry.Priority = NumberOr(section.Value("Priority"), 2);
  entry.Information = section.Value("Information");
  return entry;
}

}  // namespace

TPalmDesktop::TPalmDesktop(std::string folder) : folder_(std::move(folder)) {}

bool TPalmDesktop::Installed() const {
  std::error_code error;
  // The error code overload makes an unreachable path answer false instead of throwing.
  return std::filesystem::is_regular_file(FileName(kDesktopFile), error);
}

std::string TPalmDesktop::CorePath() const {
  const TKeyFile file = ReadKeyFile(FileName(kDesktopFile));
  const TKeyFile::TSection* core = file.Find("Core");
  std::string path = core != nullptr ? core->Value("Path") : std::string();
  // A missing file, section or key ends here just as an empty Path does.
  return path.empty() ? folder_ : path;
}

void TPalmDesktop::SetCorePath(const std::string& path) {
  TKeyFile file = ReadKeyFile(FileName(kDesktopFile));
  file.Section("Core").Set("Path", path);
  WriteKeyFile(FileName(kDesktopFile), file);
}

std::vector<TDesktopUser> TPalmDesktop::Users() const {
  std::vector<TDesktopUser> users;
  for (const TKeyFile::TSection& section : ReadKeyFile(FileName(kUsersFile)).Sections) {
    std::int32_t id = 0;
    // Sections not named by a positive number are no users, though AddUser still writes them back.
    if (!TryStrToInt(section.Name, id) || id <= 0) continue;
    users.push_back(
        {static_cast<std::uint32_t>(id), section.Value("Name"), section.Value("Directory")});
  }
  return users;
}

TDesktopUser TPalmDesktop::AddUser(const std::string& name, const std::string& directory) {
  TKeyFile file = ReadKeyFile(FileName(kUsersFile));
  // Takes one above the highest ID, not the first gap: users 1 and 5 raise it to 2 and then 6.
  // Without users it stays 1.
  std::uint32_t id = 1;
  for (const TDesktopUser& user : Users()) {
    if (user.ID >= id) id = user.ID + 1;
  }
  TKeyFile::TSection& section = file.Section(IntToStr(id));
  section.Set("Name", name);
  section.Set("Directory", directory);
  TDesktopUser user{id, name, directory};
  std::error_code error;
  // The folder comes before the file, so a failure here leaves no user listed without a folder. A
  // folder that already exists is accepted.
  std::filesystem::create_directories(UserFolder(user), error);
  if (error) throw EPalmDesktopError(Format("Cannot create the folder %s", {UserFolder(user)}));
  WriteKeyFile(FileName(kUsersFile), file);
  return user;
}

std::string TPalmDesktop::UserFolder(const TDesktopUser& user) const {
  return IncludeTrailingPathDelimiter(CorePath()) + user.Directory;
}

std::vector<TConduitEntry> TPalmDesktop::Conduits() const {
  std::vector<TConduitEntry> entries;
  for (const TKeyFile::TSection& section : ReadKeyFile(FileName(kConduitsFile)).Sections) {
    entries.push_back(EntryOf(section));
  }
  return entries;
}

std::optional<TConduitEntry> TPalmDesktop::FindConduit(const std::string& creator) const {
  const TKeyFile file = ReadKeyFile(FileName(kConduitsFile));
  if (const TKeyFile::TSection* section = file.Find(creator)) return EntryOf(*section);
  return std::nullopt;
}

void TPalmDesktop::SaveConduit(const TConduitEntry& entry) {
  // Set checks values but not section names; the character range of ValidCreatorID keeps line
  // breaks out of the header.
  if (!ValidCreatorID(entry.Creator)) {
    throw EPalmDesktopError(Format("'%s' is not a creator ID", {entry.Creator}));
  }
  TKeyFile file = ReadKeyFile(FileName(kConduitsFile));
  // An existing section is changed in place, so saving a conduit again keeps its position.
  TKeyFile::TSection& section = file.Section(entry.Creator);
  section.Set("Type", IntToStr(entry.Type));
  section.Set("Name", entry.Name);
  section.Set("Title", entry.Title);
  section.Set("Directory", entry.Directory);
  section.Set("File", entry.File);
  section.Set("Remote", entry.Remote);
  section.Set("Priority", IntToStr(entry.Priority));
  section.Set("Information", entry.Information);
  WriteKeyFile(FileName(kConduitsFile), file);
}

bool TPalmDesktop::RemoveConduit(const std::string& creator) {
  TKeyFile file = ReadKeyFile(FileName(kConduitsFile));
  for (auto it = file.Sections.begin(); it != file.Sections.end(); ++it) {
    if (it->Name == creator) {
      // Erasing invalidates the iterator, so the loop must not go on after it.
      file.Sections.erase(it);
      WriteKeyFile(FileName(kConduitsFile), file);
      return true;
    }
  }
  return false;
}

void TPalmDesktop::AddLogEntry(const THotSyncLogEntry& entry) {
  // Escaping keeps tabs and line feeds out of the text, so one entry stays one line.
  const std::string line =
      IntToStr(entry.Activity) + "\t" + entry.Time + "\t" + EscapeText(entry.Text) + "\n";
  // Appending leaves earlier bytes where they are, so an offset taken from LogEnd stays good.
  // Binary mode keeps line feeds single on Windows too.
  std::FILE* out = std::fopen(FileName(kLogFile).c_str(), "ab");
  if (out == nullptr) throw EPalmDesktopError(Format("Cannot write %s", {FileName(kLogFile)}));
  const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  // fclose comes first in the condition so that the file is closed even after a short write;
  // buffered bytes may also fail only then.
  if (std::fclose(out) != 0 || !written) {
    throw EPalmDesktopError(Format("Cannot write %s", {FileName(kLogFile)}));
  }
}

std::uint64_t TPalmDesktop::LogEnd() const {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(FileName(kLogFile), error);
  // A log not yet written counts as empty, so reading from 0 later finds its first entry.
  return error ? 0 : size;
}

std::vector<THotSyncLogEntry> TPalmDesktop::LogEntries(std::uint64_t offset) const {
  std::vector<THotSyncLogEntry> entries;
  std::ifstream in(FileName(kLogFile), std::ios::binary);
  // The offset must be the start of a line, as LogEnd gives it; from inside a line, the remainder
  // would be misread or skipped.
  in.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    // In "19<TAB><TAB>Hi" the tabs are at 2 and 3, so the time has length 0 and the text starts at
    // 4.
    THotSyncLogEntry entry{NumberOr(line.substr(0, first), -1),
                           line.substr(first + 1, second - first - 1), ""};
    // Text with a malformed escape is kept raw rather than lost.
    if (!UnescapeText(line.substr(second + 1), entry.Text)) entry.Text = line.substr(second + 1);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void TPalmDesktop::RecordConduitInfoRefresh() {
  TKeyFile file = ReadKeyFile(FileName(kDesktopFile));
  TKeyFile::TSection& section = file.Section("HotSyncApi");
  // A missing or unreadable count is taken as 0, so the first refresh stores 1.
  section.Set("Refreshes", IntToStr(NumberOr(section.Value("Refreshes"), 0) + 1));
  WriteKeyFile(FileName(kDesktopFile), file);
}

std::int32_t TPalmDesktop::ConduitInfoRefreshes() const {
  const TKeyFile file = ReadKeyFile(FileName(kDesktopFile));
  const TKeyFile::TSection* section = file.Find("HotSyncApi");
  return section != nullptr ? NumberOr(section->Value("Refreshes"), 0) : 0;
}

std::string HotSyncLogTime() {
  const std::time_t now = std::time(nullptr);
  char text[32] = {};
  // When the local time cannot be had, the text stays empty, which the log takes as no time stamp.
  if (const std::tm* local = std::localtime(&now)) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  }
  return text;
}

std::string HotSyncLogLine(const THotSyncLogEntry& entry) {
  std::string kind;
  switch (entry.Activity) {
    case -1:
      kind = "text";
      break;
    case 19:
      kind = "start";
      break;
    case 20:
      kind = "end";
      break;
    case 21:
      kind = "failed";
      break;
    default:
      kind = "activity " + IntToStr(entry.Activity);
      break;
  }
  // Nineteen blanks are the width of a full time stamp, so the kinds stay in one column.
  std::string line = entry.Time.empty() ? std::string(19, ' ') : entry.Time;
  line += "  " + kind;
  // Kinds are padded to eight characters, longer ones get one space: "start" is followed by three,
  // "activity 7" by one.
  if (!entry.Text.empty())
    line += std::string(kind.size() < 8 ? 8 - kind.size() : 1, ' ') + entry.Text;
  return line;
}

bool ValidCreatorID(const std::string& creator) {
  if (creator.size() != 4) return false;
  for (char c : creator) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 127) return false;
  }
  return true;
}
