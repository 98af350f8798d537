#include "os/Locale.h"

#include <windows.h>

#include <climits>

#include "os/SystemError.h"
#include "rtl/SysUtils.h"

namespace os {

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  int sizeA = a.size() > INT_MAX ? INT_MAX : static_cast<int>(a.size());
  int sizeB = b.size() > INT_MAX ? INT_MAX : static_cast<int>(b.size());
  int result =
      CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), sizeA, b.data(), sizeB);
  return result == 0 ? 0 : result - CSTR_EQUAL;
}

// The locale's sort key with the same flag as the comparison: keys compared byte by byte order
// and match texts as CompareStringA does.
std::string SortKeyIgnoreCase(std::string_view text) {
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  // A source length of 0 is refused: the empty text is given as a terminated one instead.
  const char* source = text.empty() ? "" : text.data();
  const int size = text.empty()            ? -1
                   : text.size() > INT_MAX ? INT_MAX
                                           : static_cast<int>(text.size());
  // Most keys fit a guess of a few bytes a character, which saves asking for the length first.
  std::string key(text.size() < 1024 ? text.size() * 4 + 16 : 0, '\0');
  int length = key.empty() ? 0
                           : LCMapStringA(LOCALE_USER_DEFAULT, kFlags, source, size, key.data(),
                                          static_cast<int>(key.size()));
  if (length == 0) {
    length = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, source, size, nullptr, 0);
    if (length > 0) {
      key.assign(static_cast<std::size_t>(length), '\0');
      length = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, source, size, key.data(), length);
    }
  }
  if (length == 0) throw EOSError(SystemErrorText(static_cast<int>(GetLastError())));
  key.resize(static_cast<std::size_t>(length));
  return key;
}

}  // namespace os
