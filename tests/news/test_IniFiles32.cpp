#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "news/IniFiles32.h"
#include "os/Files.h"
#include "os/Locale.h"
#include "rtl/Classes.h"
#include "tests/support/TempFolder.h"

using namespace std::string_literals;

namespace {

struct StringCase {
  std::string file;
  const char* section;
  const char* key;
  const char* expected;  // the default is "(default)"
};

std::ostream& operator<<(std::ostream& out, const StringCase& c) {
  return out << "file \"" << c.file << "\", [" << c.section << "] " << c.key;
}

}  // namespace

TEST(TIniFile32, ReadsFilesAsTheirLinesAndSectionsSay) {
  const std::vector<StringCase> cases = {
      // No lines at all, and a NUL in front of everything.
      {"", "A", "k", "(default)"},
      {"\0[A]\nk=1"s, "A", "k", "(default)"},
      // Line ends: CR LF, CR alone, LF alone, and none after the last line.
      {"[A]\r\nk=1\rj=2\nl=3", "A", "k", "1"},
      {"[A]\r\nk=1\rj=2\nl=3", "A", "j", "2"},
      {"[A]\r\nk=1\rj=2\nl=3", "A", "l", "3"},
      {"[A]\n\r\n\rk=1\n\n", "A", "k", "1"},
      // A NUL ends the text: its line ends there and nothing after it is read.
      {"[A]\nk=1\0x\nj=2"s, "A", "k", "1"},
      {"[A]\nk=1\0x\nj=2"s, "A", "j", "(default)"},
      // Headers: any letter case, whole untrimmed lines, the first one wins.
      {"[versao]\nData=1", "Versao", "Data", "1"},
      {"[MÓVEL]\nk=1", "Móvel", "k", "1"},
      {" [Versao]\nData=1", "Versao", "Data", "(default)"},
      {"[Versao] \nData=1", "Versao", "Data", "(default)"},
      {"[A]\nk=1\n[a]\nk=2\nj=3", "A", "k", "1"},
      {"[A]\nk=1\n[a]\nk=2\nj=3", "A", "j", "(default)"},
      {"[B]\n[A]\n[a]\nj=3", "A", "j", "(default)"},
      // A key before the first header belongs to no section.
      {"k=0\n[A]\nj=1", "A", "k", "(default)"},
      {"k=0\n[A]\nj=1", "", "k", "(default)"},
      // The section ends at a line that trims to a bracketed text, and only there.
      {"[A]\n  [Topicos]  \nk=1", "A", "k", "(default)"},
      {"[A]\n[]\nk=1", "A", "k", "(default)"},
      {"[A]\n[\nk=1", "A", "k", "1"},
      {"[A]\n[x\nk=1", "A", "k", "1"},
      {"[A]\n \t \nk=1", "A", "k", "1"},
      {"[A]\nk=1\n [B]\nj=2", "A", "j", "(default)"},
      {"[A]\nk=1\n [B]\nj=2", "B", "j", "(default)"},
      // Keys: exact names, trimmed; values: trimmed text after the first "=".
      {"[A]\nData=", "A", "Data", "(default)"},
      {"[A]\nData\nData=5", "A", "Data", "5"},
      {"[A]\n Data = 2007-01-05  ", "A", "Data", "2007-01-05"},
      {"[A]\ndata=1", "A", "Data", "(default)"},
      {"[A]\nTexto=a=b", "A", "Texto", "a=b"},
      {"[A]\nk\t=\tv\t", "A", "k", "v"},
      {"[A]\nk=\"quoted\" ; not a comment", "A", "k", "\"quoted\" ; not a comment"},
      {"[A]\n;Data=1", "A", "Data", "(default)"},
      {"[A]\n;Data=1", "A", ";Data", "1"},
      {"[A]\n#k=1", "A", "#k", "1"},
      {"[A]\nMóvel=é\xFF\x80", "A", "Móvel", "é\xFF\x80"},
      // The first line of a key decides, even with an empty value.
      {"[A]\nk=\nk=2", "A", "k", "(default)"},
      {"[A]\nk=1\nk=2", "A", "k", "1"},
      // An empty key name is never found.
      {"[A]\n=v", "A", "", "(default)"},
      {"[A]\nk=1", "B", "k", "(default)"},
  };
  TempFolder folder;
  for (const StringCase& c : cases) {
    TIniFile32 ini(folder.Write("case.ini", c.file));
    EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.expected) << c;
  }
}

TEST(TIniFile32, ReadsIntegersInTheirDecimalAndHexadecimalForms) {
  struct Case {
    const char* value;
    std::int32_t expected;  // the default is -99
  };
  const Case cases[] = {
      {"10", 10},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {" 12 ", 12},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000001", 1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", -99},
      {"-2147483649", -99},
      {"$100000000", -99},
      {"1.5", -99},
      {"1e3", -99},
      {"12a", -99},
      {"1 2", -99},
      {"--1", -99},
      {"+-1", -99},
      {"$", -99},
      {"0x", -99},
      {"+", -99},
      {"$G", -99},
      {"", -99},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    TIniFile32 ini(folder.Write("int.ini", "[Versao]\nPrograma="s + c.value + "\n"));
    EXPECT_EQ(ini.ReadInteger("Versao", "Programa", -99), c.expected) << "\"" << c.value << "\"";
  }
  TIniFile32 ini(folder.Write("int.ini", "[Versao]\nPrograma=3\n"));
  EXPECT_EQ(ini.ReadInteger("Versao", "NumTopicos", 0), 0);
  EXPECT_EQ(ini.ReadInteger("Topicos", "Programa", 1), 1);
}

TEST(TIniFile32, MissingFileOrFolderGivesAnEmptyReader) {
  TempFolder folder;
  TIniFile32 missing(folder.File("missing.ini"));
  EXPECT_EQ(missing.ReadString("A", "k", "d"), "d");
  EXPECT_EQ(missing.ReadInteger("A", "k", 5), 5);
  std::filesystem::create_directory(folder.File("folder.ini"));
  TIniFile32 folderReader(folder.File("folder.ini"));
  EXPECT_EQ(folderReader.ReadString("A", "k", "d"), "d");
}

TEST(TIniFile32, SectionExistsWhereItsHeaderLineIs) {
  const struct {
    std::string file;
    bool exists;
  } cases[] = {
      {"[Versao]", true},
      {"x\n[versao]\n", true},  // any letter case, also without keys
      {"<html><body>[Versao]</body></html>", false},
      {" [Versao]\nData=1", false},
      {"Programa=3\nData=1", false},
      {"\0[Versao]"s, false},
      {"", false},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    EXPECT_EQ(TIniFile32(folder.Write("case.ini", c.file)).SectionExists("Versao"), c.exists)
        << c.file;
  }
  EXPECT_FALSE(TIniFile32(folder.File("missing.ini")).SectionExists("Versao"));
}

// The section search as a plain scan from the top, for comparison with the reader's index.
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string ScanValue(const std::vector<std::string>& lines, const std::string& section,
                      const std::string& key) {
  std::size_t i = 0;
  while (i < lines.size() && !AnsiSameText(lines[i], "[" + section + "]")) ++i;
  for (++i; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::size_t first = line.find_first_not_of(' ');
    std::size_t last = line.find_last_not_of(' ');
    if (first != std::string::npos && line[first] == '[' && line[last] == ']') break;
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "(default)";
}

}  // namespace

TEST(TIniFile32, HeaderIndexFindsWhatAScanFromTheTopFinds) {
  // Headers repeated in other letter cases, near-headers that are never found, and keys in
  // several copies of a section: the reader answers exactly as the scan does.
  std::mt19937 random(12345);
  const char* variants[] = {"[S%d]", "[s%d]", " [S%d]", "[S%d] ", "[S%d", "S%d]", "[%dS]"};
  std::string text;
  for (int line = 0; line < 4000; ++line) {
    int n = static_cast<int>(random() % 300);
    const char* variant = variants[random() % std::size(variants)];
    text += Format(variant, {n}) + "\n";
    text += Format("k=%d\n", {line});
    if (random() % 3 == 0) text += Format("j%d=%d\n", {n, line});
  }
  TempFolder folder;
  TIniFile32 ini(folder.Write("many.ini", text));
  std::vector<std::string> lines = SplitLines(text);
  for (int n = 0; n < 310; ++n) {
    std::string section = Format("S%d", {n});
    for (const std::string& key : {"k"s, Format("j%d", {n})}) {
      EXPECT_EQ(ini.ReadString(section, key, "(default)"), ScanValue(lines, section, key))
          << section << " " << key;
    }
  }
}

TEST(TIniFile32, HeaderIndexFindsWhatAScanFindsAmongLookAlikeAndNonAsciiHeaders) {
  // Headers that the locale's comparison may or may not find equal to others: letter case,
  // accents, a soft hyphen (which some locales pass over), ligatures and their letters, blanks
  // around or inside, lines that begin with another byte. Whichever it finds equal, the reader
  // answers as a scan from the top does.
  const std::string soft = "\xAD";
  const std::vector<std::string> names = {
      "Versao", "VERSAO", "versao", "Versão", "VERSÃO", "Ver" + soft + "sao",
      "Móvel",  "MÓVEL",  "movel",  "ae",     "AE",     "\xE6",
      "\xC6",   "ss",     "\xDF",   "1",      "01",     " 1",
      "1 ",     "é",      "É",      "e"};
  std::vector<std::string> headers;
  for (const std::string& name : names) {
    for (const std::string& line :
         {"[" + name + "]", soft + "[" + name + "]", "[" + name + "]" + soft, " [" + name + "]",
          "\t[" + name + "]"}) {
      headers.push_back(line);
    }
  }
  std::mt19937 random(1904);
  for (int file = 0; file < 20; ++file) {
    std::shuffle(headers.begin(), headers.end(), random);
    std::string text;
    for (std::size_t i = 0; i < headers.size(); ++i) {
      // Every header twice, its first copy holding the key line that tells it apart.
      text += headers[i] + "\n" + Format("k=%d\n", {static_cast<int>(i)});
      if (i % 3 == 0) text += headers[(i * 7) % headers.size()] + "\nk=again\n";
    }
    TempFolder folder;
    TIniFile32 ini(folder.Write("lookalike.ini", text));
    const std::vector<std::string> lines = SplitLines(text);
    for (const std::string& name : names) {
      EXPECT_EQ(ini.ReadString(name, "k", "(default)"), ScanValue(lines, name, "k"))
          << "file " << file << ", section \"" << name << "\"";
    }
  }
}

TEST(TIniFile32, FileHeldForWritingCannotBeOpened) {
  TempFolder folder;
  std::string path = folder.File("held.ini");
  std::filesystem::create_directory(folder.File("sub"));
  os::NewFile writer(path);
  writer.Write("[A]\nk=1\n");
  // Named relative to the current folder, the file is reported by its full path.
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  try {
    TIniFile32 ini("sub/../held.ini");
    ADD_FAILURE() << "the reader opened a file held for writing";
  } catch (const EFOpenError& e) {
    std::string prefix = "Cannot open file \"" + path + "\". ";
    EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
    EXPECT_GT(e.Message().size(), prefix.size()) << "no system text";
    EXPECT_NE(e.Message().back(), '\n');
  }
  std::filesystem::current_path(previous);
  writer.Close();
  TIniFile32 ini(path);
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
}
