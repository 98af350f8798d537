// The INI reader on a file of the fuzz input. Every look-up, of the sections and keys that the
// file itself names and of those the news run reads, must give what a plain scan of the lines
// from the top gives, and a look-up never fails.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "news/IniFiles32.h"
#include "os/Locale.h"
#include "rtl/SysUtils.h"

namespace {

// A file of this process that holds each input in turn, removed when the process ends.
class InputFile {
 public:
  InputFile()
      : path_((std::filesystem::temp_directory_path() /
               ("kvr-fuzz-ini-" + std::to_string(std::random_device{}()) + ".txt"))
                  .string()) {}
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& Write(std::string_view bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FuzzCheck(static_cast<bool>(out), "the input file cannot be written");
    return path_;
  }

 private:
  std::string path_;
};

bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

// The file's lines as the reader's rules split them: a NUL ends the text; CR LF, CR and LF end
// a line; the last line needs no line end.
std::vector<std::string_view> Lines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    std::size_t next = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    text.remove_prefix(next);
  }
  return lines;
}

std::string_view KeyName(std::string_view line) {
  std::size_t equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
}

// ReadString by a plain scan: the first line equal to the header without regard to letter case,
// then its lines up to the next section line; the first line of the key decides.
std::string PlainRead(const std::vector<std::string_view>& lines, std::string_view section,
                      std::string_view key, std::string_view standard) {
  if (key.empty()) return std::string(standard);
  const std::string header = "[" + std::string(section) + "]";
  std::size_t i = 0;
  while (i < lines.size() && !AnsiSameText(lines[i], header)) ++i;
  for (++i; i < lines.size(); ++i) {
    std::string_view trimmed = Trim(lines[i]);
    if (!trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']') break;
    if (KeyName(lines[i]) != key) continue;
    std::string_view value = Trim(lines[i].substr(lines[i].find('=') + 1));
    return std::string(value.empty() ? standard : value);
  }
  return std::string(standard);
}

void AddName(std::vector<std::string>& names, std::string_view name) {
  constexpr std::size_t kMaxNames = 12;
  if (names.size() < kMaxNames) names.emplace_back(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InputFile file;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TIniFile32 ini(file.Write(bytes));
  const std::vector<std::string_view> lines = Lines(bytes);

  // The names the news run reads, then the sections and keys that the file names.
  std::vector<std::string> sections = {"Versao", "Topicos", "1", "2"};
  std::vector<std::string> keys = {"Data", "Titulo", "1", ""};
  for (std::string_view line : lines) {
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      AddName(sections, line.substr(1, line.size() - 2));
    }
    if (std::string_view key = KeyName(line); !key.empty()) AddName(keys, key);
  }

  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      const std::string expected = PlainRead(lines, section, key, "<default>");
      if (ini.ReadString(section, key, "<default>") != expected) {
        FuzzFail("ReadString differs from a plain scan: [" + section + "] " + key);
      }
      std::int32_t number = 0;
      if (!TryStrToInt(PlainRead(lines, section, key, ""), number)) number = -7;
      if (ini.ReadInteger(section, key, -7) != number) {
        FuzzFail("ReadInteger differs from a plain scan: [" + section + "] " + key);
      }
    }
  }
  return 0;
}
