#include "rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "os/Locale.h"

Exception::~Exception() = default;
EAbort::~EAbort() = default;
EConvertError::~EConvertError() = default;
EAssertionFailed::~EAssertionFailed() = default;
EOSError::~EOSError() = default;
EInvalidCast::~EInvalidCast() = default;

namespace {

[[noreturn]] void RaiseFormatError(std::string_view format) {
  std::string message = "Format '";
  message.append(format);
  message.append("' invalid or incompatible with argument");
  throw EConvertError(message);
}

void Pad(std::string& out, const std::string& text, bool leftJustify, std::size_t width) {
  if (text.size() >= width) {
    out += text;
  } else if (leftJustify) {
    out += text;
    out.append(width - text.size(), ' ');
  } else {
    out.append(width - text.size(), ' ');
    out += text;
  }
}

// Digits of an integer with at least `precision` digits, a minus sign in front when negative.
std::string IntegerText(bool negative, std::uint64_t magnitude, int base, int precision) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string digits(buffer, result.ptr);
  if (base == 16) {
    for (char& c : digits) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision)) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  }
  return negative ? "-" + digits : digits;
}

std::string FloatText(double value, char type, int precision) {
  char buffer[512];
  if (type == 'f') {
    std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 2 : precision, value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*G", precision < 0 ? 15 : precision, value);
  }
  return buffer;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= format.size()) RaiseFormatError(format);
    if (format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    bool leftJustify = false;
    if (format[i] == '-') {
      leftJustify = true;
      ++i;
    }
    std::size_t width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      width = width * 10 + static_cast<std::size_t>(format[i++] - '0');
    }
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        precision = precision * 10 + (format[i++] - '0');
      }
    }
    if (i >= format.size() || next == args.end()) RaiseFormatError(format);
    char type = static_cast<char>(format[i++] | 0x20);  // directives are case-insensitive
    const auto& value = next->Value();
    ++next;
    std::string text;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        int base = type == 'x' ? 16 : 10;
        if (const auto* s = std::get_if<std::int64_t>(&value)) {
          std::int64_t v = *s;
          if (type == 'd') {
            bool negative = v < 0;
            std::uint64_t magnitude =
                negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v)
                         : static_cast<std::uint64_t>(v);
            text = IntegerText(negative, magnitude, base, precision);
          } else {
            // Unsigned directives show the 32-bit pattern of a 32-bit value, as the platform does.
            std::uint64_t bits = static_cast<std::uint64_t>(v);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
              bits &= 0xFFFFFFFFu;
            }
            text = IntegerText(false, bits, base, precision);
          }
        } else if (const auto* u = std::get_if<std::uint64_t>(&value)) {
          text = IntegerText(false, *u, base, precision);
        } else {
          RaiseFormatError(format);
        }
        break;
      }
      case 's': {
        const auto* s = std::get_if<std::string_view>(&value);
        if (s == nullptr) RaiseFormatError(format);
        text = precision >= 0 ? std::string(s->substr(0, static_cast<std::size_t>(precision)))
                              : std::string(*s);
        break;
      }
      case 'f':
      case 'g': {
        const auto* d = std::get_if<double>(&value);
        if (d == nullptr) RaiseFormatError(format);
        text = FloatText(*d, type, precision);
        break;
      }
      default:
        RaiseFormatError(format);
    }
    Pad(out, text, leftJustify, width);
  }
  return out;
}

std::string IntToStr(std::int64_t value) {
  return Format("%d", {value});
}

namespace {

// Reads an integer text into the two's-complement pattern of `bits` bits: decimal within the
// signed range, hexadecimal within the unsigned one.
bool ScanInteger(std::string_view text, unsigned bits, std::uint64_t& pattern) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return false;
  const std::uint64_t unsignedMax = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  const std::uint64_t signedMax = unsignedMax >> 1;
  const std::uint64_t limit = hex ? unsignedMax : (negative ? signedMax + 1 : signedMax);
  const unsigned base = hex ? 16u : 10u;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  pattern = negative ? std::uint64_t{0} - magnitude : magnitude;
  return true;
}

[[noreturn]] void RaiseNotInteger(std::string_view text) {
  throw EConvertError(Format("'%s' is not a valid integer value", {text}));
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::uint64_t pattern = 0;
  if (!ScanInteger(text, 32, pattern)) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) RaiseNotInteger(text);
  return value;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  std::uint64_t pattern = 0;
  if (!ScanInteger(text, 64, pattern)) return false;
  value = static_cast<std::int64_t>(pattern);
  return true;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) RaiseNotInteger(text);
  return value;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  return os::CompareTextIgnoreCase(a, b);
}

std::string AnsiSortKeyText(std::string_view text) {
  return os::SortKeyIgnoreCase(text);
}

void AssertFailed(std::string_view message, std::string_view file, int line) {
  // The message names the unit's source file, not the folder it was compiled from.
  std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  throw EAssertionFailed(Format("%s (%s, line %d)", {message, file, line}));
}

TFormatSettings FormatSettings;

// ---- Floating point ---------------------------------------------------------------------------

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Fifteen significant digits, rounded once: d.dddddddddddddde±x.
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::size_t e = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  std::string digits;
  digits += text[0];
  digits.append(text.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  const char point = FormatSettings.DecimalSeparator;
  if (exponent >= 15 || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += point;
      out.append(digits, 1);
    }
    out += 'E';
    out += IntToStr(exponent);
  } else if (exponent < 0) {
    out += '0';
    out += point;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += point;
      out.append(digits, whole);
    }
  }
  return out;
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  // The number in the standard form of the C++ library: the separator becomes a point.
  std::string plain;
  if (i < end && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  bool digits = false;
  bool point = false;
  for (; i < end; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      plain += c;
    } else if (c == FormatSettings.DecimalSeparator && !point) {
      point = true;
      plain += '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < end && (text[i] == '-' || text[i] == '+')) plain += text[i++];
    bool exponentDigits = false;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponentDigits = true;
      plain += text[i];
    }
    if (!exponentDigits) return false;
  }
  if (i != end) return false;
  double parsed = 0;
  auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return false;
  value = parsed;
  return true;
}

double StrToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
  }
  return value;
}

// ---- Dates and times --------------------------------------------------------------------------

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
// millisecond; false for a value outside the dates of the calendar.
bool SplitDateTime(TDateTime value, std::int64_t& days, std::int64_t& msecs) {
  if (!std::isfinite(value) || value < kMinDateTime || value >= kEndDateTime) return false;
  double whole = std::trunc(value);
  days = static_cast<std::int64_t>(whole);
  msecs = std::llround(std::fabs(value - whole) * static_cast<double>(kMSecsPerDay));
  if (msecs >= kMSecsPerDay) {
    // Rounding reached the next midnight, which lies one day further from day 0.
    msecs -= kMSecsPerDay;
    days += value < 0 ? -1 : 1;
  }
  return true;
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

// Writes a value in one of the two formats of the settings.
std::string FormatDateTimeText(std::string_view format, TDateTime value) {
  const auto [year, month, day, hour, minute, second, msec] = DecodeDateTime(value);
  std::string out;
  bool afterHour = false;
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) close = format.size();
      out.append(format.substr(i + 1, close - i - 1));
      i = close < format.size() ? close + 1 : close;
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
    if (!ScanNumber(hour, digits)) return false;
    if (!ScanChar(FormatSettings.TimeSeparator) || !ScanNumber(minute, digits)) return false;
    if (ScanChar(FormatSettings.TimeSeparator) && !ScanNumber(second, digits)) return false;
    return TryEncodeTime(hour, minute, second, 0, value);
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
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
