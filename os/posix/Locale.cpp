#include "os/Locale.h"

#include <algorithm>

namespace os {

namespace {

// Upper case of a code page 1252 character: ASCII letters, the accented letters from 0xE0 to
// 0xFE but the division sign, and the four letters of the 0x80 row that have a capital.
unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:  // š
      return 0x8A;
    case 0x9C:  // œ
      return 0x8C;
    case 0x9E:  // ž
      return 0x8E;
    case 0xFF:  // ÿ
      return 0x9F;
    default:
      return c;
  }
}

}  // namespace

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int ca = Upper(static_cast<unsigned char>(a[i]));
    int cb = Upper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The comparison above is that of the upper-case texts byte by byte, so the upper-case text is
// its key.
std::string SortKeyIgnoreCase(std::string_view text) {
  std::string key(text.size(), '\0');
  std::transform(text.begin(), text.end(), key.begin(),
                 [](char c) { return static_cast<char>(Upper(static_cast<unsigned char>(c))); });
  return key;
}

}  // namespace os
