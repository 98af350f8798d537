// The date-time values of SysUtils (rtl/SysUtils.h): the calendar, and the texts of dates and
// times in the formats of the settings.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "rtl/SysUtils.h"

namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 1 January 0001 (day 1) to 30 December 1899.
constexpr std::int64_t kDateDelta = 693594;
// The first and the last day that a date-time value may hold, and the day after it.
constexpr double kMinDateTime = -693593.0;  // 1 January 0001
constexpr double kEndDateTime = 2958466.0;  // 1 January 10000

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A value as whole days since 30 December 1899 and milliseconds into the day, rounded to the
// millisecond; false for a value outside the dates of the calendar. A time on the first day
// lies below its whole value: days before day 0 count their time downwards.
bool SplitDateTime(TDateTime value, std::int64_t& days, std::int64_t& msecs) {
  if (!std::isfinite(value) || value <= kMinDateTime - 1 || value >= kEndDateTime) return false;
  double whole = std::trunc(value);
  days = static_cast<std::int64_t>(whole);
  msecs = std::llround(std::fabs(value - whole) * static_cast<double>(kMSecsPerDay));
  if (msecs >= kMSecsPerDay) {
    // Rounding reached the next midnight, which lies one day further from day 0.
    msecs -= kMSecsPerDay;
    days += value < 0 ? -1 : 1;
  }
  return static_cast<double>(days) >= kMinDateTime && static_cast<double>(days) < kEndDateTime;
}

// Year, month and day of a day number counted from 1 January 0001 as day 1.
void CivilFromDays(std::int64_t serial, int& year, int& month, int& day) {
  // Days since 1 March of the year 0 of a proleptic calendar whose years begin in March.
  std::int64_t z = serial + 305;
  std::int64_t era = z / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

void AppendNumber(std::string& out, int value, std::size_t width) {
  std::string digits = IntToStr(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

char LowerAscii(char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
}

// Whether the text at `pos` begins with `word`, ASCII letter case ignored.
bool StartsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (word.empty() || text.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (LowerAscii(text[pos + k]) != LowerAscii(word[k])) return false;
  }
  return true;
}

// Whether a format shows the half of the day ("ampm" outside quoted text).
bool HasHalfOfDay(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (StartsWithIgnoringCase(format, i, "ampm")) {
      return true;
    }
  }
  return false;
}

// Writes a value in one of the two formats of the settings.
std::string FormatDateTimeText(std::string_view format, TDateTime value) {
  const auto [year, month, day, hour24, minute, second, msec] = DecodeDateTime(value);
  const bool halves = HasHalfOfDay(format);
  const int hour = halves && hour24 % 12 == 0 ? 12 : halves ? hour24 % 12 : hour24;
  std::string out;
  bool afterHour = false;
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    char lower = LowerAscii(c);
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) close = format.size();
      out.append(format.substr(i + 1, close - i - 1));
      i = close < format.size() ? close + 1 : close;
      continue;
    }
    if (StartsWithIgnoringCase(format, i, "ampm")) {
      out += hour24 < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
      i += 4;
      continue;
    }
    std::size_t run = 1;
    if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 'n' ||
        lower == 's' || lower == 'z') {
      while (i + run < format.size() && (format[i + run] | 0x20) == lower) ++run;
    }
    switch (lower) {
      case 'd':
        AppendNumber(out, day, run >= 2 ? 2 : 1);
        break;
      case 'm':
        AppendNumber(out, afterHour ? minute : month, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case 'y':
        if (run <= 2) {
          AppendNumber(out, year % 100, 2);
        } else {
          AppendNumber(out, year, 4);
        }
        break;
      case 'h':
        AppendNumber(out, hour, run >= 2 ? 2 : 1);
        afterHour = true;
        break;
      case 'n':
        AppendNumber(out, minute, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case 's':
        AppendNumber(out, second, run >= 2 ? 2 : 1);
        break;
      case 'z':
        AppendNumber(out, msec, run >= 3 ? 3 : 1);
        break;
      case '/':
        out += FormatSettings.DateSeparator;
        break;
      case ':':
        out += FormatSettings.TimeSeparator;
        break;
      default:
        out += c;
        break;
    }
    i += run;
  }
  return out;
}

// A reader of date and time texts: a position in the text and the steps of the two forms.
class TDateTimeScanner {
 public:
  explicit TDateTimeScanner(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  void Restart() { pos_ = 0; }

  bool ScanDate(TDateTime& value) {
    int numbers[3] = {0, 0, 0};
    std::size_t digits[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      if (k > 0 && !ScanChar(FormatSettings.DateSeparator)) return false;
      if (!ScanNumber(numbers[k], digits[k])) return false;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    std::size_t yearDigits = 0;
    switch (DateOrder()) {
      case 'm':
        month = numbers[0], day = numbers[1], year = numbers[2], yearDigits = digits[2];
        break;
      case 'y':
        year = numbers[0], yearDigits = digits[0], month = numbers[1], day = numbers[2];
        break;
      default:
        day = numbers[0], month = numbers[1], year = numbers[2], yearDigits = digits[2];
        break;
    }
    if (yearDigits <= 2) year += year < 50 ? 2000 : 1900;
    return TryEncodeDate(year, month, day, value);
  }

  bool ScanTime(TDateTime& value) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::size_t digits = 0;
    THalf half = ScanHalf();
    if (!ScanNumber(hour, digits)) return false;
    if (!ScanChar(FormatSettings.TimeSeparator) || !ScanNumber(minute, digits)) return false;
    if (ScanChar(FormatSettings.TimeSeparator) && !ScanNumber(second, digits)) return false;
    if (half == THalf::None) half = ScanHalf();
    if (half != THalf::None) {
      if (hour < 1 || hour > 12) return false;
      if (hour == 12) hour = 0;
      if (half == THalf::PM) hour += 12;
    }
    return TryEncodeTime(hour, minute, second, 0, value);
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // A marker of the half of the day: the settings' texts, or "AM" and "PM".
  enum class THalf : std::uint8_t { None, AM, PM };
  THalf ScanHalf() {
    SkipBlanks();
    for (const auto& [marker, half] :
         {std::pair<std::string_view, THalf>{FormatSettings.TimeAMString, THalf::AM},
          {FormatSettings.TimePMString, THalf::PM},
          {"AM", THalf::AM},
          {"PM", THalf::PM}}) {
      if (StartsWithIgnoringCase(text_, pos_, marker)) {
        pos_ += marker.size();
        return half;
      }
    }
    return THalf::None;
  }

  bool ScanChar(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Up to nine decimal digits.
  bool ScanNumber(int& number, std::size_t& digits) {
    SkipBlanks();
    number = 0;
    digits = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (digits == 9) return false;
      number = number * 10 + (text_[pos_++] - '0');
      ++digits;
    }
    return digits > 0;
  }

  // 'd', 'm' or 'y': which of day, month and year the short date format shows first.
  static char DateOrder() {
    for (char c : FormatSettings.ShortDateFormat) {
      char lower = static_cast<char>(c | 0x20);
      if (lower == 'd' || lower == 'm' || lower == 'y') return lower;
    }
    return 'd';
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// A date and a time of day as one value; for days before 30 December 1899 the time counts
// away from day 0, as the fraction of such a value does.
TDateTime Combine(TDateTime date, TDateTime time) {
  return date < 0 ? date - time : date + time;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return false;
  }
  std::int64_t y = year - 1;
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  value = static_cast<double>(days - kDateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return value;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return false;
  }
  std::int64_t msecs = ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + millisecond;
  value = static_cast<double>(msecs) / static_cast<double>(kMSecsPerDay);
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, value)) {
    throw EConvertError("Invalid argument to time encode");
  }
  return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  std::int64_t days = 0;
  std::int64_t msecs = 0;
  if (!SplitDateTime(value, days, msecs) || days + kDateDelta < 1 || days + kDateDelta > 3652059) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(days + kDateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  std::int64_t days = 0;
  std::int64_t msecs = 0;
  if (!SplitDateTime(value, days, msecs)) msecs = 0;
  hour = static_cast<int>(msecs / 3600000);
  minute = static_cast<int>(msecs / 60000 % 60);
  second = static_cast<int>(msecs / 1000 % 60);
  millisecond = static_cast<int>(msecs % 1000);
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  TDateTimeParts parts;
  DecodeDate(value, parts.year, parts.month, parts.day);
  DecodeTime(value, parts.hour, parts.minute, parts.second, parts.millisecond);
  return parts;
}

int DayOfWeek(TDateTime value) {
  std::int64_t days = 0;
  std::int64_t msecs = 0;
  if (!SplitDateTime(value, days, msecs) || days + kDateDelta < 1) return 0;
  return static_cast<int>((days + kDateDelta) % 7) + 1;
}

std::string DateToStr(TDateTime value) {
  return FormatDateTimeText(FormatSettings.ShortDateFormat, value);
}

std::string TimeToStr(TDateTime value) {
  return FormatDateTimeText(FormatSettings.LongTimeFormat, value);
}

std::string DateTimeToStr(TDateTime value) {
  std::string text = DateToStr(value);
  int hour = 0;
  int minute = 0;
  int second = 0;
  int msec = 0;
  DecodeTime(value, hour, minute, second, msec);
  if (hour != 0 || minute != 0 || second != 0) {
    text += ' ';
    text += TimeToStr(value);
  }
  return text;
}

bool TryStrToDate(std::string_view text, TDateTime& value) {
  TDateTimeScanner scanner(text);
  TDateTime date = 0;
  if (!scanner.ScanDate(date) || !scanner.AtEnd()) return false;
  value = date;
  return true;
}

TDateTime StrToDate(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value)) throw EConvertError(Format("'%s' is not a valid date", {text}));
  return value;
}

bool TryStrToTime(std::string_view text, TDateTime& value) {
  TDateTimeScanner scanner(text);
  TDateTime time = 0;
  if (!scanner.ScanTime(time) || !scanner.AtEnd()) return false;
  value = time;
  return true;
}

TDateTime StrToTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value)) throw EConvertError(Format("'%s' is not a valid time", {text}));
  return value;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
  TDateTimeScanner scanner(text);
  TDateTime date = 0;
  TDateTime time = 0;
  if (scanner.ScanDate(date) && (scanner.AtEnd() || (scanner.ScanTime(time) && scanner.AtEnd()))) {
    value = Combine(date, time);
    return true;
  }
  return TryStrToTime(text, value);
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value)) {
    throw EConvertError(Format("'%s' is not a valid date and time", {text}));
  }
  return value;
}
