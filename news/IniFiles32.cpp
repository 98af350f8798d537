#include "news/IniFiles32.h"

#include <algorithm>
#include <cstring>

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

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a line may compare equal to a section header, which begins with "[". A line that is
// empty, or begins with an ASCII letter or digit, never does: the locale's comparison weighs a
// letter or a digit as a letter or a digit wherever it stands, never as nothing and never as a
// bracket, so such a line differs from every header already at its first character. Every key
// line of a news file begins so, and is never keyed.
bool MayBeHeader(std::string_view line) {
  return !line.empty() && !IsAsciiLetterOrDigit(line.front());
}

// The first of the bytes in [from, to), or `to`.
const char* Find(const char* from, const char* to, char byte) {
  const void* found = std::memchr(from, byte, static_cast<std::size_t>(to - from));
  return found != nullptr ? static_cast<const char*>(found) : to;
}

}  // namespace

TIniFile32::TIniFile32(std::string FileName) : fileName_(std::move(FileName)) {
  if (os::FileExists(fileName_)) LoadFile();
  IndexSections();
}

TIniFile32::~TIniFile32() = default;

void TIniFile32::LoadFile() {
  list_.clear();
  text_ = os::ReadWholeFile(fileName_);
  // Each kind of line end is searched for on its own, ahead of the line being split: each
  // search goes on from where it found the last one, so every byte is looked at once by each.
  // A NUL byte ends the text, the line it stands in ending there.
  const char* at = text_.data();
  const char* const end = at + text_.size();
  const char* nextLF = nullptr;
  const char* nextCR = nullptr;
  while (at < end) {
    if (nextLF == nullptr || nextLF < at) nextLF = Find(at, end, '\n');
    if (nextCR == nullptr || nextCR < at) nextCR = Find(at, end, '\r');
    const char* lineEnd = std::min(nextLF, nextCR);
    const char* nul = Find(at, lineEnd, '\0');
    if (nul != lineEnd) {
      if (nul > at) list_.emplace_back(at, static_cast<std::size_t>(nul - at));
      break;
    }
    list_.emplace_back(at, static_cast<std::size_t>(lineEnd - at));
    if (lineEnd == end) break;
    at = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
  }
}

void TIniFile32::IndexSections() {
  const std::size_t candidates =
      static_cast<std::size_t>(std::count_if(list_.begin(), list_.end(), MayBeHeader));
  firstOfKey_.reserve(candidates);
  firstOfBytes_.reserve(candidates);
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const std::string_view line = list_[i];
    // Equal bytes have equal keys: a line that repeats an earlier one is keyed already.
    if (!MayBeHeader(line) || firstOfBytes_.contains(line)) continue;
    const auto keyed = firstOfKey_.emplace(AnsiSortKeyText(line), static_cast<std::uint32_t>(i));
    firstOfBytes_.emplace(line, keyed.first->second);
  }
}

int TIniFile32::SectionIndex(std::string_view Section) const {
  if (hasLast_ && Section == lastSection_) return lastHeader_;
  std::string header;
  header.reserve(Section.size() + 2);
  header += '[';
  header += Section;
  header += ']';
  int index = -1;
  if (const auto found = firstOfBytes_.find(header); found != firstOfBytes_.end()) {
    index = static_cast<int>(found->second);
  } else if (!firstOfKey_.empty()) {
    const auto keyed = firstOfKey_.find(AnsiSortKeyText(header));
    if (keyed != firstOfKey_.end()) index = static_cast<int>(keyed->second);
  }
  lastSection_.assign(Section);
  lastHeader_ = index;
  hasLast_ = true;
  return index;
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
