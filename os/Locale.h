// The user's locale: the comparison of texts without regard to letter case, and the formats of
// numbers, dates and times.
#pragma once

#include <string>
#include <string_view>

#include "rtl/SysUtils.h"

// The locale-aware comparison of texts without regard to letter case, for the user's default
// locale: below 0, 0 or above 0. On Windows the system's comparison of the current user's
// locale; on the Linux twin the letter case of code page 1252.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b) == 0;
}
// The sort key of that comparison: texts are AnsiSameText exactly when their keys are equal byte
// for byte. A text compared with many others is keyed once, and each key is then compared or
// hashed without asking the locale again.
std::string AnsiSortKeyText(std::string_view text);

// The settings of the user's locale, read when called. On Windows: the current user's regional
// settings, through the locale functions. On Linux: the C library's locale that the environment
// names for numbers (LC_ALL, LC_NUMERIC, LANG) and for dates and times (LC_ALL, LC_TIME, LANG),
// without touching the process's own locale; a text of the locale that is not plain ASCII (the C
// library gives it in the locale's character set, not in code page 1252) is not taken. What the
// locale does not give keeps the value of a TFormatSettings made without values.
TFormatSettings UserFormatSettings();

namespace os {

// The formats of TFormatSettings from the two systems' notations; quoted text stays quoted.
// A picture of the Windows locale functions: "d", "M", "y" for the date, "h" (1 to 12), "H" (0
// to 23), "m", "s" for the time, "t" or "tt" for the marker of the half of the day, "g" for an
// era (left out): "dd/MM/yyyy" gives "dd/mm/yyyy", "h:mm:ss tt" gives "h:nn:ss ampm".
std::string FormatFromPicture(std::string_view picture);
// A format of the C library's strftime: "%d/%m/%Y" gives "dd/mm/yyyy", "%I:%M:%S %p" gives
// "hh:nn:ss ampm"; text between the conversions is quoted when it holds a letter.
std::string FormatFromStrftime(std::string_view format);
// The separator of a format of TFormatSettings: its first character that is no letter, blank
// or quoted text; `fallback` when it has none.
char FieldSeparator(std::string_view format, char fallback);

}  // namespace os
