/*
 * Converts between code page 1252 bytes and UTF-8 in both directions, sharing one table for the 32
 * bytes where the two numberings can differ. Towards UTF-8 each byte becomes a character and is
 * written as one to three bytes, which no input can make fail. The way back decodes and checks one
 * character at a time, seeks its byte and gives up at the first that is ill-formed or has none.
 */
#include "rtl/Utf8.h"

#include <cstdint>

namespace {

// The characters of the bytes 0x80 to 0x9F; the unassigned ones stand for themselves.
constexpr char32_t kHighRow[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighRow[byte - 0x80] : byte;
}

// Inverse of CharacterOf. A character from U+0080 to U+009F is not taken by its number but only if
// the table holds it: U+0081 gives 0x81, U+0080 is refused.
bool ByteOf(char32_t character, char& byte) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    byte = static_cast<char>(character);
    return true;
  }
  for (unsigned i = 0; i < 32; ++i) {
    if (kHighRow[i] == character) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// The next character of `utf8` from `at`, which it moves past it; false for an ill-formed one
// (a stray or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
bool NextCharacter(std::string_view utf8, std::size_t& at, char32_t& character) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    character = lead;
    ++at;
    return true;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    character = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    character = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    character = lead & 0x07u;
    least = 0x10000;
  } else {
    return false;
  }
  // Needs `at` inside the text, so the subtraction cannot wrap; a sequence cut off by the end is
  // refused before its bytes are read.
  if (utf8.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[at + i]);
    if ((next & 0xC0u) != 0x80u) return false;
    character = character << 6 | (next & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below 0x800, and F4 90 80 80 to 0x110000; both pass the tests on single
  // bytes and are caught only here.
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return false;
  }
  at += length;
  return true;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char c : text) {
    const char32_t code = CharacterOf(static_cast<unsigned char>(c));
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes suffice, as the table's largest value is 0x2122: 0x20AC becomes E2 82 AC.
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

bool TryUtf8ToCp1252(std::string_view utf8, std::string& text) {
  std::string converted;
  converted.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t character = 0;
    char byte = 0;
    if (!NextCharacter(utf8, at, character) || !ByteOf(character, byte)) return false;
    converted += byte;
  }
  text = std::move(converted);
  return true;
}
