#include "os/Locale.h"

#include <windows.h>

#include <climits>
#include <string>
#include <utility>

#include "os/SystemError.h"
#include "rtl/SysUtils.h"

namespace {

// A setting of the current user's locale, empty when there is none.
std::string LocaleText(LCTYPE type) {
  char buffer[256];
  int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : std::string();
}

}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
  // An empty view may hold no address, which the system function refuses.
  const char* textA = a.empty() ? "" : a.data();
  const char* textB = b.empty() ? "" : b.data();
  int sizeA = a.size() > INT_MAX ? INT_MAX : static_cast<int>(a.size());
  int sizeB = b.size() > INT_MAX ? INT_MAX : static_cast<int>(b.size());
  int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, textA, sizeA, textB, sizeB);
  if (result == 0) {
    // The comparison failed: only texts of the same bytes count as equal.
    int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
  }
  return result - CSTR_EQUAL;
}

TFormatSettings UserFormatSettings() {
  TFormatSettings settings;
  for (auto [type, separator] :
       {std::pair<LCTYPE, char*>{LOCALE_SDECIMAL, &settings.DecimalSeparator},
        {LOCALE_SDATE, &settings.DateSeparator},
        {LOCALE_STIME, &settings.TimeSeparator}}) {
    std::string text = LocaleText(type);
    if (text.size() == 1) *separator = text[0];
  }
  std::string date = LocaleText(LOCALE_SSHORTDATE);
  if (!date.empty()) settings.ShortDateFormat = os::FormatFromPicture(date);
  std::string time = LocaleText(LOCALE_STIMEFORMAT);
  if (!time.empty()) settings.LongTimeFormat = os::FormatFromPicture(time);
  std::string am = LocaleText(LOCALE_S1159);
  std::string pm = LocaleText(LOCALE_S2359);
  if (!am.empty()) settings.TimeAMString = am;
  if (!pm.empty()) settings.TimePMString = pm;
  return settings;
}

// The locale's sort key with the same flag as the comparison: keys compared byte by byte order
// and match texts as CompareStringA does.
std::string AnsiSortKeyText(std::string_view text) {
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
  if (length == 0) throw EOSError(os::SystemErrorText(static_cast<int>(GetLastError())));
  key.resize(static_cast<std::size_t>(length));
  return key;
}
