// A read-only reader of INI-format text files: the whole file is read once into lines, and keys
// of sections are looked up as text or as integers, with a default for what is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtl/Classes.h"

class TIniFile32 : public TObject {
 public:
  // Reads the file at once when a file of that name exists (a folder does not count); a missing
  // file gives a reader without lines. A file that exists but cannot be opened for reading while
  // others may read it but not write it raises EFOpenError "Cannot open file "%s". %s".
  explicit TIniFile32(std::string FileName);
  ~TIniFile32() override;

  // The value of the first line of the section that carries the key, trimmed; the default for
  // a missing section or key, or when that first line's value is empty.
  std::string ReadString(std::string_view Section, std::string_view Ident,
                         std::string_view Default) const;
  // The key's value as a signed 32-bit integer (decimal, or hexadecimal after "$", "x", "X", "0x"
  // or "0X", with an optional sign); the default when it is missing or no such integer.
  std::int32_t ReadInteger(std::string_view Section, std::string_view Ident,
                           std::int32_t Default) const;

 private:
  void LoadFile();
  void IndexSections();
  int SectionIndex(std::string_view Section) const;
  static bool IsSection(std::string_view Line);
  static std::string_view GetKeyName(std::string_view Line);
  static std::string_view GetKeyValue(std::string_view Line, std::string_view KeyName);

  std::string fileName_;
  // The file's bytes, and its lines up to the first NUL as views of them, without line ends.
  std::string text_;
  std::vector<std::string_view> list_;
  // The index of the section headers. A header is the first line that the locale's comparison
  // finds equal to it; two texts compare equal exactly when their sort keys are equal, so the
  // lines that may be headers are keyed once each, in file order, and the first line of every
  // key is kept. A look-up whose header stands in the file byte for byte finds its answer by
  // those bytes, without asking the locale for a key.
  std::unordered_map<std::string, std::uint32_t> firstOfKey_;
  std::unordered_map<std::string_view, std::uint32_t> firstOfBytes_;
  // The last section looked up and its header line: the news run asks for each item's keys one
  // after the other.
  mutable std::string lastSection_;
  mutable int lastHeader_ = -1;
  mutable bool hasLast_ = false;
};
