/*
 * Checks formatting, number parsing, text comparison, assertion messages and the conversion of
 * standard failures into the program's own exception classes. Most tests run tables of inputs
 * against exact results, so they also fix the wording of messages. Parsing is tested from both
 * sides: what is accepted, and what is refused without touching the result.
 */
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
  // The unsigned form shows -1 as its 32-bit pattern, 4294967295, and %x gives capital digits just
  // as %X does.
  EXPECT_EQ(Format("%u|%x|%X", {-1, 255, 0xABCDu}), "4294967295|FF|ABCD");
  // A width of 5 pads 42 on the left, the minus sign pads on the right, and .3 fills 7 up with
  // zeros to 007.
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
  // Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1. A leading zero alone
  // keeps the number decimal.
  for (const Case& c :
       {Case{"0", 0}, Case{"42", 42}, Case{"  -17", -17}, Case{"+5", 5}, Case{"05", 5},
        Case{"$1F", 31}, Case{"x1f", 31}, Case{"X10", 16}, Case{"0x10", 16}, Case{"0XfF", 255},
        Case{"-$10", -16}, Case{"$FFFFFFFF", -1}, Case{"2147483647", 2147483647},
        Case{"-2147483648", INT32_MIN}}) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  }
}

TEST(StrToInt, RejectsWhatIsNoInteger) {
  // Blanks are accepted before a number but not after it, and $100000000 needs 33 bits.
  for (const char* text : {"", " ", "-", "$", "0x", "1 ", "1.0", "abc", "2147483648", "-2147483649",
                           "$100000000", "1e3"}) {
    // A value no case would produce, to show that a refused text leaves the variable alone.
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

TEST(SameText, IgnoresTheLetterCaseOfAsciiLettersAlone) {
  EXPECT_TRUE(SameText("lblAtualiza", "LBLATUALIZA"));
  EXPECT_TRUE(SameText("", ""));
  EXPECT_FALSE(SameText("Móvel", "MÓVEL"));
  EXPECT_FALSE(SameText("abc", "abd"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_FALSE(SameText("[", "{"));  // a letter's distance apart, but no letters
}

TEST(Assertion, MessageNamesTheSourceFileAndLine) {
  int line = 0;
  try {
    // Holds the line of the assertion, which must therefore stay directly below.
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
    // A reference, because type_info objects cannot be copied; they live as long as the program.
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
        // Must be called inside a handler, as it works on the failure being handled.
        RaiseInExceptionTree();
      }
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      // Caught by reference, so typeid gives the class actually thrown and not just Exception.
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
