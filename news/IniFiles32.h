// A read-only reader of INI-format text files: the whole file is read once into lines, and keys
// of sections are looked up as text or as integers, with a default for what is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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
  // Whether the file has the section's header line, found as ReadString finds it.
  bool SectionExists(std::string_view Section) const { return SectionIndex(Section) >= 0; }

 private:
  // Texts, each with the line it stands for, in one table of slots: an index of many thousands
  // of headers allocates nothing for each of them. The texts are copied into the index, or,
  // when they are all views of one string given to it, left there.
  class TLineIndex {
   public:
    TLineIndex() = default;
    explicit TLineIndex(const std::string& within) : within_(&within) {}

    // The line kept for the text; a text not seen before is added with `line`.
    std::uint32_t Add(std::string_view text, std::uint32_t line);
    // The line kept for the text, or -1.
    int Find(std::string_view text) const;
    bool Empty() const { return count_ == 0; }

   private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFF;
    struct TSlot {
      std::uint32_t Hash = 0;
      std::uint32_t Line = kFree;
      std::size_t Offset = 0;
      std::size_t Size = 0;
    };
    std::string_view Text(const TSlot& slot) const;
    std::size_t SlotOf(std::string_view text, std::uint32_t hash) const;
    void Grow();

    const std::string* within_ = nullptr;
    std::string bytes_;  // the copied texts
    std::vector<TSlot> slots_;
    std::size_t count_ = 0;
  };
  // A line as the look-ups need it, worked out while the file is split and its bytes are at
  // hand: whether it ends a section, its key name (empty for a line without one) and its value.
  struct TLine {
    std::string_view Name;
    std::string_view Value;
    bool EndsSection = false;
  };
  // The key lines of one section in file order.
  struct TSectionKeys {
    std::string Name;  // as asked for
    std::vector<const TLine*> Keys;
  };

  void LoadFile();
  void AddLine(std::string_view line);
  int SectionIndex(std::string_view Section) const;
  const TSectionKeys& SectionKeys(std::string_view Section) const;
  static bool IsSection(std::string_view Line);
  static TLine KeyLine(std::string_view Line);

  std::string fileName_;
  // The file's bytes, and its lines up to the first NUL (views of them, without line ends).
  std::string text_;
  std::vector<TLine> list_;
  // The index of the section headers. A header is the first line that the locale's comparison
  // finds equal to it; two texts compare equal exactly when their sort keys are equal, so the
  // lines that may be headers are keyed once each, in file order, and the first line of every
  // key is kept. A look-up whose header stands in the file byte for byte finds its answer by
  // those bytes, without asking the locale for a key.
  TLineIndex firstOfKey_;
  TLineIndex firstOfBytes_{text_};
  // The last section read: the news run asks for each item's keys one after the other.
  mutable TSectionKeys lastSection_;
  mutable bool hasLastSection_ = false;
};
