// Code page 1252 texts written as UTF-8 and read back.
#include <gtest/gtest.h>

#include <string>

#include "rtl/Utf8.h"

namespace {

struct TPair {
  std::string cp1252;
  std::string utf8;
};

// Literals are stored in code page 1252: "ó" is the byte 0xF3.
const TPair kPairs[] = {
    {"", ""},
    {"plain ASCII\t\r\n", "plain ASCII\t\r\n"},
    {"Móvel", "M\xC3\xB3vel"},
    {"\xFF\xA0", "\xC3\xBF\xC2\xA0"},
    {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},  // the euro sign, Y with diaeresis
    {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned bytes
    {std::string("a\0b", 3), std::string("a\0b", 3)},
};

}  // namespace

TEST(Utf8, EveryByteHasOneCharacterBothWays) {
  for (const TPair& pair : kPairs) {
    EXPECT_EQ(Cp1252ToUtf8(pair.cp1252), pair.utf8);
    std::string back = "unchanged";
    EXPECT_TRUE(TryUtf8ToCp1252(pair.utf8, back)) << pair.utf8;
    EXPECT_EQ(back, pair.cp1252);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    std::string back;
    ASSERT_TRUE(TryUtf8ToCp1252(Cp1252ToUtf8(one), back)) << byte;
    EXPECT_EQ(back, one);
  }
}

TEST(Utf8, TextsThatCodePage1252CannotHoldAreRefused) {
  for (const char* bad : {
           "\xE4\xB8\xAD",      // a character beyond code page 1252
           "\xF0\x9F\x98\x80",  // one beyond the basic plane
           "\xC3",              // cut short
           "\xB3",              // a continuation byte alone
           "\xC1\xB3",          // an overlong form
           "\xED\xA0\x80",      // a surrogate
           "\xF5\x80\x80\x80",  // beyond U+10FFFF
       }) {
    std::string text = "unchanged";
    EXPECT_FALSE(TryUtf8ToCp1252(std::string("ok ") + bad, text)) << bad;
    EXPECT_EQ(text, "unchanged");
  }
}
