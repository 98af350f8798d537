#include "news/IniFiles32.h"

#include <algorithm>

#include "os/Files.h"
#include "rtl/SysUtils.h"

namespace {

// Trimming removes the blank and every control byte (values 0 to 32) from both ends.
bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TIniFile32::TIniFile32(std::string FileName) : fileName_(std::move(FileName)) {
  if (os::FileExists(fileName_)) LoadFile();
  // Section headers are searched without regard to letter case through the locale's
  // comparison; sorting the lines by it once lets every search be a binary search, and the
  // stable sort keeps equal lines in file order, so the first of them is the one a scan finds.
  sorted_.resize(list_.size());
  for (std::size_t i = 0; i < sorted_.size(); ++i) sorted_[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return AnsiCompareText(list_[a], list_[b]) < 0;
  });
}

TIniFile32::~TIniFile32() = default;

void TIniFile32::LoadFile() {
  list_.clear();
  text_ = os::ReadWholeFile(fileName_);
  // A NUL byte ends the text.
  std::size_t end = text_.find('\0');
  if (end != std::string::npos) text_.resize(end);
  std::string_view text = text_;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') continue;
    list_.push_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) list_.push_back(text.substr(start));
}

int TIniFile32::SectionIndex(std::string_view Section) const {
  std::string header;
  header.reserve(Section.size() + 2);
  header += '[';
  header += Section;
  header += ']';
  auto found = std::lower_bound(sorted_.begin(), sorted_.end(), header,
                                [this](std::uint32_t line, const std::string& h) {
                                  return AnsiCompareText(list_[line], h) < 0;
                                });
  if (found == sorted_.end() || !AnsiSameText(list_[*found], header)) return -1;
  return static_cast<int>(*found);
}

bool TIniFile32::IsSection(std::string_view Line) {
  if (Line.empty()) return false;
  std::string_view trimmed = Trim(Line);
  return !trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']';
}

std::string_view TIniFile32::GetKeyName(std::string_view Line) {
  std::size_t equals = Line.find('=');
  if (equals == std::string_view::npos) return {};
  return Trim(Line.substr(0, equals));
}

std::string_view TIniFile32::GetKeyValue(std::string_view Line, std::string_view KeyName) {
  if (Line.empty() || KeyName.empty()) return {};
  std::size_t equals = Line.find('=');
  if (equals == std::string_view::npos) return {};
  if (Line.substr(0, equals).find(KeyName) == std::string_view::npos) return {};
  return Trim(Line.substr(equals + 1));
}

std::string TIniFile32::ReadString(std::string_view Section, std::string_view Ident,
                                   std::string_view Default) const {
  if (list_.empty() || Ident.empty()) return std::string(Default);
  int header = SectionIndex(Section);
  if (header < 0) return std::string(Default);
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < list_.size(); ++i) {
    std::string_view line = list_[i];
    if (IsSection(line)) break;
    std::string_view name = GetKeyName(line);
    // The first line of the key decides, also when its value is empty.
    if (name == Ident) {
      std::string_view value = GetKeyValue(line, name);
      return std::string(value.empty() ? Default : value);
    }
  }
  return std::string(Default);
}

std::int32_t TIniFile32::ReadInteger(std::string_view Section, std::string_view Ident,
                                     std::int32_t Default) const {
  // The text is trimmed, so the integer forms are exactly those TryStrToInt accepts.
  std::int32_t value = 0;
  if (!TryStrToInt(ReadString(Section, Ident, ""), value)) return Default;
  return value;
}
