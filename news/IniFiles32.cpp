#include "news/IniFiles32.h"

#include <algorithm>
#include <cstring>

#include "os/Files.h"
#include "os/Locale.h"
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

// Whether a line may compare equal to a section header, which begins with "[" and ends with "]".
// A line that is empty, or begins or ends with an ASCII letter or digit, never does: the
// locale's comparison weighs a letter or a digit as a letter or a digit wherever it stands,
// never as nothing and never as a bracket, so such a line differs from every header already at
// its first or its last character. Every key line of a news file begins so, and is never keyed.
bool MayBeHeader(std::string_view line) {
  return !line.empty() && !IsAsciiLetterOrDigit(line.front()) && !IsAsciiLetterOrDigit(line.back());
}

// The first of the bytes in [from, to), or `to`.
const char* Find(const char* from, const char* to, char byte) {
  const void* found = std::memchr(from, byte, static_cast<std::size_t>(to - from));
  return found != nullptr ? static_cast<const char*>(found) : to;
}

}  // namespace

TIniFile32::TIniFile32(std::string FileName) : fileName_(std::move(FileName)) {
  if (os::FileExists(fileName_)) LoadFile();
}

TIniFile32::~TIniFile32() = default;

void TIniFile32::LoadFile() {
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
      if (nul > at) AddLine({at, static_cast<std::size_t>(nul - at)});
      break;
    }
    AddLine({at, static_cast<std::size_t>(lineEnd - at)});
    if (lineEnd == end) break;
    at = lineEnd + (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
  }
}

// Each line is indexed and worked out as it is split, while its bytes are at hand.
void TIniFile32::AddLine(std::string_view line) {
  const auto number = static_cast<std::uint32_t>(list_.size());
  list_.push_back(KeyLine(line));
  if (!MayBeHeader(line)) return;
  // Equal bytes have equal keys: a line that repeats an earlier one is keyed already.
  if (firstOfBytes_.Find(line) >= 0) return;
  firstOfBytes_.Add(line, firstOfKey_.Add(AnsiSortKeyText(line), number));
}

int TIniFile32::SectionIndex(std::string_view Section) const {
  std::string header;
  header.reserve(Section.size() + 2);
  header += '[';
  header += Section;
  header += ']';
  const int index = firstOfBytes_.Find(header);
  if (index >= 0 || firstOfKey_.Empty()) return index;
  return firstOfKey_.Find(AnsiSortKeyText(header));
}

const TIniFile32::TSectionKeys& TIniFile32::SectionKeys(std::string_view Section) const {
  if (hasLastSection_ && lastSection_.Name == Section) return lastSection_;
  TSectionKeys& section = lastSection_;
  hasLastSection_ = false;
  section.Name.assign(Section);
  section.Keys.clear();
  const int header = SectionIndex(Section);
  if (header >= 0) {
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < list_.size(); ++i) {
      const TLine& line = list_[i];
      if (line.EndsSection) break;
      // Lines without a key name are passed over: no key asked for is empty.
      if (!line.Name.empty()) section.Keys.push_back(&line);
    }
  }
  hasLastSection_ = true;
  return section;
}

bool TIniFile32::IsSection(std::string_view Line) {
  if (Line.empty()) return false;
  std::string_view trimmed = Trim(Line);
  return !trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']';
}

// The key name is the bytes before the first "=", trimmed (empty for a line without "="); the
// value, the bytes after it, trimmed (later "=" bytes belong to it).
TIniFile32::TLine TIniFile32::KeyLine(std::string_view Line) {
  TLine parsed;
  parsed.EndsSection = IsSection(Line);
  const std::size_t equals = Line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.Name = Trim(Line.substr(0, equals));
  if (!parsed.Name.empty()) parsed.Value = Trim(Line.substr(equals + 1));
  return parsed;
}

std::string TIniFile32::ReadString(std::string_view Section, std::string_view Ident,
                                   std::string_view Default) const {
  if (list_.empty() || Ident.empty()) return std::string(Default);
  // The first line of the key decides, also when its value is empty.
  for (const TLine* line : SectionKeys(Section).Keys) {
    if (line->Name == Ident) return std::string(line->Value.empty() ? Default : line->Value);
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

// --- The index ---

namespace {

// FNV-1a: headers are short, and their hashes are spread well enough for a table of twice
// their number of slots.
std::uint32_t HashOf(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace

std::string_view TIniFile32::TLineIndex::Text(const TSlot& slot) const {
  return std::string_view(within_ != nullptr ? *within_ : bytes_).substr(slot.Offset, slot.Size);
}

std::size_t TIniFile32::TLineIndex::SlotOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const TSlot& entry = slots_[slot];
    if (entry.Line == kFree) return slot;
    if (entry.Hash == hash && Text(entry) == text) return slot;
  }
}

void TIniFile32::TLineIndex::Grow() {
  std::vector<TSlot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, TSlot{});
  const std::size_t mask = slots_.size() - 1;
  for (const TSlot& entry : old) {
    if (entry.Line == kFree) continue;
    std::size_t slot = entry.Hash & mask;
    while (slots_[slot].Line != kFree) slot = (slot + 1) & mask;
    slots_[slot] = entry;
  }
}

std::uint32_t TIniFile32::TLineIndex::Add(std::string_view text, std::uint32_t line) {
  // At most half the slots are taken.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  const std::uint32_t hash = HashOf(text);
  TSlot& entry = slots_[SlotOf(text, hash)];
  if (entry.Line != kFree) return entry.Line;
  entry = {hash, line, bytes_.size(), text.size()};
  if (within_ != nullptr) {
    entry.Offset = static_cast<std::size_t>(text.data() - within_->data());
  } else {
    bytes_ += text;
  }
  ++count_;
  return line;
}

int TIniFile32::TLineIndex::Find(std::string_view text) const {
  if (count_ == 0) return -1;
  const TSlot& entry = slots_[SlotOf(text, HashOf(text))];
  return entry.Line == kFree ? -1 : static_cast<int>(entry.Line);
}
