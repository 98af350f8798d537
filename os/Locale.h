// The user's locale: text comparison and the formats of numbers, dates and times.
#pragma once

#include <string>
#include <string_view>

#include "rtl/SysUtils.h"

namespace os {

// Compares two code page 1252 texts without regard to letter case: below 0, 0 or above 0.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);

// Sets the settings that the user's locale gives, read when called, and leaves the others. On
// Windows: the current user's regional settings, through the locale functions. On Linux: the C
// library's locale that the environment names for numbers (LC_ALL, LC_NUMERIC, LANG) and for
// dates and times (LC_ALL, LC_TIME, LANG), without touching the process's own locale; a text of
// the locale that is not plain ASCII (the C library gives it in the locale's character set, not
// in code page 1252) is not taken.
void ReadUserLocaleFormats(TFormatSettings& settings);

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

// The sort key of a text for that comparison: two texts compare equal exactly when their keys
// are equal byte for byte. A text compared with many others is keyed once, and each key is then
// compared or hashed without asking the locale again.
std::string SortKeyIgnoreCase(std::string_view text);

}  // namespace os
