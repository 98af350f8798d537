/*
 * Keeps per-user settings in a text file of bracketed key lines, each followed by its
 * name=TYPE:data lines. Every call reads the whole file afresh, so no state is held between calls.
 * Reads scan the lines in order, while writes and deletions share one routine that edits the lines
 * in memory and replaces the file. Keys and names are compared without regard to case.
 */
#include "os/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "os/Locale.h"

namespace os {

namespace {

std::string RegistryFile() {
  if (const char* file = std::getenv("KVR_REGISTRY"); file != nullptr && *file != '\0') {
    return file;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.kvr-registry";
}

// A file that cannot be opened gives no lines, so a missing registry reads as an empty one.
std::vector<std::string> ReadLines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  // The length test comes first because front and back need a line that is not empty.
  return line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
         AnsiCompareText(line.substr(1, line.size() - 2), key) == 0;
}

// The name of a value line, or nothing for a line that holds no value.
std::optional<std::string_view> ValueName(std::string_view line) {
  std::size_t equals = line.find('=');
  if (line.empty() || line.front() == '[' || equals == std::string_view::npos) return std::nullopt;
  return line.substr(0, equals);
}

}  // namespace

// An absent key gives nullopt; a key without the value gives a default-constructed RegistryValue.
std::optional<RegistryValue> ReadCurrentUserValue(const std::string& key, const std::string& name) {
  std::vector<std::string> lines = ReadLines(RegistryFile());
  bool inKey = false;
  bool keyFound = false;
  RegistryValue value;
  for (const std::string& line : lines) {
    if (!line.empty() && line.front() == '[') {
      inKey = IsKeyLine(line, key);
      keyFound = keyFound || inKey;
      continue;
    }
    auto valueName = ValueName(line);
    if (!inKey || !valueName || AnsiCompareText(*valueName, name) != 0) continue;
    // The name ends at the first equals sign, so the data may hold more: "Dir=REG_SZ:a=b" gives
    // the name "Dir" and the text "a=b".
    std::string_view data = std::string_view(line).substr(valueName->size() + 1);
    constexpr std::string_view kText = "REG_SZ:";
    if (data.substr(0, kText.size()) == kText) {
      value.kind = RegistryValueKind::Text;
      value.text = std::string(data.substr(kText.size()));
    } else {
      value.kind = RegistryValueKind::Other;
    }
    return value;
  }
  if (!keyFound) return std::nullopt;
  return value;
}

namespace {

// Replaces the value `name` of `key` by the line `entry`, or removes it when `entry` is empty;
// the key is created for a new value. The file is written beside itself and renamed over the old
// one, so that a reader never sees half a file.
bool ChangeValue(const std::string& key, const std::string& name, const std::string& entry) {
  // These characters would change how the line reads back: a line break splits it, an equals sign
  // ends the name early, and a leading bracket makes it a key line.
  if (key.find_first_of("\r\n]") != std::string::npos ||
      name.find_first_of("=\r\n[") != std::string::npos) {
    return false;
  }
  const std::string file = RegistryFile();
  std::vector<std::string> lines = ReadLines(file);
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (!IsKeyLine(lines[i], key)) continue;
    std::size_t j = i + 1;
    for (; j < lines.size() && (lines[j].empty() || lines[j].front() != '['); ++j) {
      auto valueName = ValueName(lines[j]);
      if (valueName && AnsiCompareText(*valueName, name) == 0) {
        if (entry.empty()) {
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
          lines[j] = entry;
        }
        done = true;
        break;
      }
    }
    // The key has no such value yet, so the entry goes directly below its header: a header at
    // index 4 puts it at index 5.
    if (!done && !entry.empty()) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), entry);
    }
    done = true;
  }
  if (!done) {
    // Deleting from a key that does not exist succeeds without touching the file.
    if (entry.empty()) return true;
    lines.push_back("[" + key + "]");
    lines.push_back(entry);
  }
  const std::string temporary = file + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    // A failed write returns before the rename, which leaves the old file in place.
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), file.c_str()) == 0;
}

}  // namespace

bool WriteCurrentUserText(const std::string& key, const std::string& name,
                          const std::string& text) {
  // A line break in the text would start a new line of the file, to be read as another value or
  // key.
  if (text.find_first_of("\r\n") != std::string::npos) return false;
  return ChangeValue(key, name, name + "=REG_SZ:" + text);
}

bool WriteCurrentUserNumber(const std::string& key, const std::string& name, std::uint32_t number) {
  return ChangeValue(key, name, name + "=REG_DWORD:" + std::to_string(number));
}

bool DeleteCurrentUserValue(const std::string& key, const std::string& name) {
  return ChangeValue(key, name, "");
}

}  // namespace os
