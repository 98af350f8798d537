// The comparison of texts of the user's locale, its format settings, and the formats of the two
// systems' notations.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "os/Locale.h"
#include "rtl/SysUtils.h"
#include "tests/support/FormatSettingsScope.h"

TEST(AnsiSameText, IgnoresLetterCaseOfCodePage1252) {
  EXPECT_TRUE(AnsiSameText("ThskPalmComponent", "THSKPALMCOMPONENT"));
  EXPECT_TRUE(AnsiSameText("Móvel", "MÓVEL"));
  EXPECT_FALSE(AnsiSameText("abc", "abd"));
  EXPECT_FALSE(AnsiSameText("abc", "abcd"));
  // A view that holds no text at all is the empty text.
  EXPECT_FALSE(AnsiSameText(std::string_view(), "Dado"));
  EXPECT_TRUE(AnsiSameText(std::string_view(), ""));
}

// The sort key stands for the comparison: equal keys exactly for texts the comparison finds
// equal, whatever the locale makes of them (letter case, accents, ligatures, characters it
// passes over, long texts).
TEST(AnsiSortKeyText, KeysAreEqualExactlyWhenTheTextsCompareEqual) {
  const std::string softHyphen = "\xAD";
  std::vector<std::string> texts = {"",          softHyphen,  "[Versao]", "[versao]", "[VERSAO]",
                                    "[Versao] ", " [Versao]", "[Versão]", "[VERSÃO]", "[Versao",
                                    "[ae]",      "[\xE6]",    "[AE]",     "[ss]",     "[\xDF]",
                                    "[1]",       "[01]",      "[ 1]",     "[1\t]",    "Móvel",
                                    "MÓVEL",     "movel"};
  texts.push_back("[Vers" + softHyphen + "ao]");
  texts.push_back(softHyphen + "[Versao]");
  for (const char* end : {"b", "B", "c"}) texts.push_back(std::string(3000, 'a') + end);
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      EXPECT_EQ(AnsiSortKeyText(a) == AnsiSortKeyText(b), AnsiSameText(a, b))
          << "\"" << a.substr(0, 20) << "\" and \"" << b.substr(0, 20) << "\"";
    }
  }
  EXPECT_EQ(AnsiSortKeyText("Móvel"), AnsiSortKeyText("MÓVEL"));
}

// The INI reader keys only lines that may be section headers, and passes over lines that begin
// or end with an ASCII letter or digit: such a line never compares equal to a text that begins
// with "[" and ends with "]".
TEST(AnsiSortKeyText, NoTextBeginningOrEndingWithALetterOrDigitEqualsABracketedOne) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string soft = "\xAD";
  const std::string middles[] = {"", "a", soft, "1", "[a]", soft + "a" + soft};
  for (const char letter : letters) {
    for (const std::string& middle : middles) {
      const std::string lines[] = {letter + middle + "]", "[" + middle + letter,
                                   letter + middle + letter, letter + middle};
      const std::string headers[] = {"[" + middle + "]", std::string("[") + letter + middle + "]",
                                     "[" + middle + letter + "]", "[]"};
      for (const std::string& line : lines) {
        for (const std::string& header : headers) {
          EXPECT_FALSE(AnsiSameText(line, header)) << line << " / " << header;
        }
      }
    }
  }
}

TEST(LocaleFormats, FromPicturesOfTheWindowsLocaleFunctions) {
  struct Case {
    const char* picture;
    const char* format;
  };
  for (const Case& c : {
           Case{"dd/MM/yyyy", "dd/mm/yyyy"},
           Case{"M/d/yyyy", "m/d/yyyy"},
           Case{"dd.MM.yy", "dd.mm.yy"},
           Case{"yyyy-MM-dd", "yyyy-mm-dd"},
           Case{"gg yyyy/M/d", "yyyy/m/d"},
           Case{"HH:mm:ss", "hh:nn:ss"},
           Case{"h:mm:ss tt", "h:nn:ss ampm"},
           Case{"tt h:mm:ss", "ampm h:nn:ss"},
           Case{"H'h'mm", "h\"h\"nn"},
           Case{"HH:mm' Uhr'", "hh:nn\" Uhr\""},
       }) {
    EXPECT_EQ(os::FormatFromPicture(c.picture), c.format) << c.picture;
  }
}

TEST(LocaleFormats, FromFormatsOfTheCLibrary) {
  struct Case {
    const char* strftime;
    const char* format;
  };
  for (const Case& c : {
           Case{"%d/%m/%Y", "dd/mm/yyyy"},
           Case{"%m/%d/%y", "mm/dd/yy"},
           Case{"%D", "mm/dd/yy"},
           Case{"%d.%m.%Y", "dd.mm.yyyy"},
           Case{"%F", "yyyy-mm-dd"},
           Case{"%e/%-m/%Ey", "d/m/yy"},
           Case{"%H:%M:%S", "hh:nn:ss"},
           Case{"%T", "hh:nn:ss"},
           Case{"%I:%M:%S %p", "hh:nn:ss ampm"},
           Case{"%r", "hh:nn:ss ampm"},
           Case{"%OH.%M.%S", "hh.nn.ss"},
           Case{"%Hh%M", "hh\"h\"nn"},
           Case{"%d de %B de %Y", "dd\" de \"mmmm\" de \"yyyy"},
           Case{"%H:%M %Z%%", "hh:nn %"},
       }) {
    EXPECT_EQ(os::FormatFromStrftime(c.strftime), c.format) << c.strftime;
  }
}

TEST(LocaleFormats, SeparatorOfAFormat) {
  struct Case {
    const char* format;
    char separator;
  };
  for (const Case& c : {Case{"dd/mm/yyyy", '/'}, Case{"dd.mm.yyyy", '.'}, Case{"yyyy-mm-dd", '-'},
                        Case{"hh:nn:ss ampm", ':'}, Case{"ampm h.nn", '.'}, Case{"hh\"h:\"nn", '?'},
                        Case{"", '?'}}) {
    EXPECT_EQ(os::FieldSeparator(c.format, '?'), c.separator) << c.format;
  }
}

TEST(UserFormatSettings, AreTheSettingsTheLibraryStartsWith) {
  // Every test that changes the settings gives them back.
  EXPECT_EQ(FormatSettings, UserFormatSettings());
}

TEST(UserFormatSettings, TextsOfTheUsersLocaleReadBack) {
  // Years between 1950 and 2049, which a format with two-digit years also reads back.
  TFormatSettingsScope user(UserFormatSettings());
  for (TDateTime value : {EncodeDate(2004, 3, 5), EncodeDate(1999, 12, 31) + EncodeTime(0, 5, 0, 0),
                          EncodeDate(2031, 1, 1) + EncodeTime(12, 0, 0, 0),
                          EncodeDate(2006, 12, 27) + EncodeTime(13, 45, 0, 0),
                          EncodeDate(1950, 1, 2) + EncodeTime(23, 59, 0, 0)}) {
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value) << DateTimeToStr(value);
  }
  EXPECT_EQ(StrToFloat(FloatToStr(-1.5)), -1.5) << FloatToStr(-1.5);
}
