#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "rtl/SysUtils.h"

TEST(Format, IntegersTextsAndPercent) {
  EXPECT_EQ(Format("Error %d :%s", {-1000, "x"}), "Error -1000 :x");
  EXPECT_EQ(Format("%d.%d", {1, 0}), "1.0");
  EXPECT_EQ(Format("%u|%x|%X", {-1, 255, 0xABCDu}), "4294967295|FF|ABCD");
  EXPECT_EQ(Format("%5d|%-5s|%.3d|%%", {42, "ab", 7}), "   42|ab   |007|%");
  EXPECT_EQ(Format("%d", {INT64_MIN}), "-9223372036854775808");
  EXPECT_EQ(Format("\"%s\"", {""}), "\"\"");
}

TEST(Format, MismatchRaisesConvertError) {
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s", {1}), EConvertError);
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
  EXPECT_THROW(Format("%q", {1}), EConvertError);
}

TEST(StrToInt, DecimalAndHexadecimalForms) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  for (const Case& c :
       {Case{"0", 0}, Case{"42", 42}, Case{"  -17", -17}, Case{"+5", 5}, Case{"05", 5},
        Case{"$1F", 31}, Case{"x1f", 31}, Case{"X10", 16}, Case{"0x10", 16}, Case{"0XfF", 255},
        Case{"-$10", -16}, Case{"$FFFFFFFF", -1}, Case{"2147483647", 2147483647},
        Case{"-2147483648", INT32_MIN}}) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  }
}

TEST(StrToInt, RejectsWhatIsNoInteger) {
  for (const char* text : {"", " ", "-", "$", "0x", "1 ", "1.0", "abc", "2147483648", "-2147483649",
                           "$100000000", "1e3"}) {
    std::int32_t value = 99;
    EXPECT_FALSE(TryStrToInt(text, value)) << text;
    EXPECT_EQ(value, 99);
  }
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
}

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

TEST(Assertion, MessageNamesTheSourceFileAndLine) {
  int line = 0;
  try {
    line = __LINE__ + 1;
    KVR_ASSERT(false, "Assertion failure");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), Format("Assertion failure (test_SysUtils.cpp, line %d)", {line}));
  }
}

TEST(RaiseInExceptionTree, StandardLibraryFailuresBecomeExceptionsOfTheTree) {
  struct Case {
    std::function<void()> fail;
    const std::type_info& type;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[] { throw EConvertError("c"); }, typeid(EConvertError), "c"},
      {[] { throw std::bad_alloc(); }, typeid(EOutOfMemory), "Out of memory"},
      {[] { throw std::length_error("too long"); }, typeid(Exception), "too long"},
  };
  for (const Case& c : cases) {
    try {
      try {
        c.fail();
      } catch (...) {
        RaiseInExceptionTree();
      }
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(typeid(e), c.type) << c.message;
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // What is no std::exception goes on as it is.
  EXPECT_THROW(
      {
        try {
          throw 42;
        } catch (...) {
          RaiseInExceptionTree();
        }
      },
      int);
}
