// SysUtils (rtl/SysUtils.h): the exception tree, Format, the texts of numbers and the format
// settings; its date-time values are in rtl/SysUtilsDateTime.cpp.
#include "rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

// Defaulted here and not in the class bodies, so the destructors' code belongs to this unit alone.
Exception::~Exception() = default;
EAbort::~EAbort() = default;
EConvertError::~EConvertError() = default;
EAssertionFailed::~EAssertionFailed() = default;
EOSError::~EOSError() = default;
EInvalidCast::~EInvalidCast() = default;
EOutOfMemory::~EOutOfMemory() = default;

// Call it only from inside a catch block: with no exception in flight, the bare throw ends the
// program. The handlers run from specific to general, because bad_alloc is itself a std::exception
// and would otherwise lose its own translation. An Exception is rethrown as the same object with
// its derived type intact, and anything outside std::exception passes through untouched.
void RaiseInExceptionTree() {
  try {
    throw;
  } catch (const Exception&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::exception& failure) {
    throw Exception(failure.what());
  }
}

namespace {

[[noreturn]] void RaiseFormatError(std::string_view format) {
  std::string message = "Format '";
  message.append(format);
  message.append("' invalid or incompatible with argument");
  throw EConvertError(message);
}

// Width is a minimum, so longer text is appended uncut. It counts bytes, and the filler is a space
// for numbers too: "ab" at width 5 gives three spaces then "ab", or the reverse when
// left-justified.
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
  // Ample for the longest case, the 20 decimal digits of the largest 64-bit value.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string digits(buffer, result.ptr);
  // to_chars writes hexadecimal letters in lower case.
  if (base == 16) {
    for (char& c : digits) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  // The zeros go in before the sign, which does not count as a digit: -7 with precision 3 becomes
  // "-007".
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision)) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  }
  return negative ? "-" + digits : digits;
}

// A negative precision means none was given, which selects 2 decimals for 'f' and 15 significant
// digits for 'g'; 1.5 under a plain %f gives "1.50". The decimal point comes from the C locale,
// not from FormatSettings.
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

// A directive is a percent sign, an optional '-', width and '.precision', then a type letter.
// Arguments are taken strictly in order; one too few raises EConvertError, while surplus ones are
// ignored. For example, "%-5s|%.3d" with "ab" and 7 gives "ab   |007".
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
    // Only two adjacent percent signs make a literal one; "%5%" falls through to the default case
    // and raises.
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
    // -1 marks an absent precision and differs from 0: "%.s" yields an empty text, while "%s"
    // yields all of it.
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
            // Subtracting in unsigned arithmetic avoids the overflow of negating the lowest 64-bit
            // value, whose magnitude is 9223372036854775808.
            std::uint64_t magnitude =
                negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v)
                         : static_cast<std::uint64_t>(v);
            text = IntegerText(negative, magnitude, base, precision);
          } else {
            // Unsigned directives show the 32-bit pattern of a 32-bit value, as the platform does.
            std::uint64_t bits = static_cast<std::uint64_t>(v);
            // The choice goes by value, as the argument's original width is not known here: -1
            // under %x gives FFFFFFFF, but -2147483649 gives FFFFFFFF7FFFFFFF.
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
              bits &= 0xFFFFFFFFu;
            }
            text = IntegerText(false, bits, base, precision);
          }
        } else if (const auto* u = std::get_if<std::uint64_t>(&value)) {
          // An unsigned argument has no sign to show, so 'd' and 'u' give the same text.
          text = IntegerText(false, *u, base, precision);
        } else {
          RaiseFormatError(format);
        }
        break;
      }
      case 's': {
        const auto* s = std::get_if<std::string_view>(&value);
        if (s == nullptr) RaiseFormatError(format);
        // For texts, precision is a maximum in bytes: "%.2s" turns "abc" into "ab".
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
  // Leading spaces are skipped, but trailing ones are refused as non-digits. The pattern is
  // written only on success.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign stands before any hexadecimal prefix, so "-$10" is -16.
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
  // Refuses an empty text, and a sign or prefix with no digit after it, such as "-" or "$".
  if (i >= text.size()) return false;
  // The 64-bit case is separate because shifting a 64-bit value by 64 is undefined.
  const std::uint64_t unsignedMax = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  const std::uint64_t signedMax = unsignedMax >> 1;
  // Negative decimals reach one further than positive ones: for 32 bits, 2147483648 against
  // 2147483647.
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
    // Tested before multiplying, so the arithmetic cannot overflow. With limit 2147483647 and
    // magnitude 214748364, a next digit 7 passes, since (limit - 7) / 10 is 214748364; a digit 8
    // gives 214748363 and is refused.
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
  // Keeps the low 32 bits and reads them as signed, so "$FFFFFFFF" gives -1. On failure the
  // caller's value is left as it was.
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
  // The full pattern is reread as signed: sixteen hexadecimal F digits give -1.
  value = static_cast<std::int64_t>(pattern);
  return true;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) RaiseNotInteger(text);
  return value;
}

// Folds only the letters A to Z, whatever the locale; other bytes must match exactly. The length
// test comes first because this form of std::equal assumes that the second range is at least as
// long as the first.
bool SameText(std::string_view a, std::string_view b) noexcept {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

void AssertFailed(std::string_view message, std::string_view file, int line) {
  // The message names the unit's source file, not the folder it was compiled from.
  std::size_t slash = file.find_last_of("/\\");
  // Either kind of slash ends the folder part: "src/rtl/Grid.cpp" becomes "Grid.cpp". A name
  // without one is kept whole.
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  throw EAssertionFailed(Format("%s (%s, line %d)", {message, file, line}));
}

// Shared, changeable state: FloatToStr and TryStrToFloat read its DecimalSeparator on each call,
// so a change affects the next conversion in either direction.
TFormatSettings FormatSettings;

// ---- Floating point ---------------------------------------------------------------------------

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero compares equal to 0 as well, so it loses its sign here.
  if (value == 0) return "0";
  // Fifteen significant digits, rounded once: d.dddddddddddddde±x.
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = text.front() == '-';
  // With the sign gone, the digit before the point is at index 0 and the fraction starts at index
  // 2, which the slicing below relies on.
  if (negative) text.remove_prefix(1);
  std::size_t e = text.find('e');
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so the plus in "e+03" is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
  std::string digits;
  digits += text[0];
  // Together with the trimming of zeros this leaves only the significant digits: 1500 becomes
  // digits "15" with exponent 3.
  digits.append(text.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  const char point = FormatSettings.DecimalSeparator;
  // Plain notation covers exponents -4 to 14: 0.0001 stays as it is, while 0.00001 becomes "1E-5"
  // and 1e15 becomes "1E15".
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
    // For 0.0125 the exponent is -2, so one zero goes between the separator and "125".
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // The number of digits before the separator. 1500 has 4 places for the digits "15" and is
    // filled with two zeros; 12.5 has 2 places for "125" and is split after "12".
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
  // The leading plus is dropped because from_chars would refuse it.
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
  // One digit on either side of the separator is enough, so ".5" and "5." pass. "INF" and "NAN"
  // stop here, although from_chars would take them; FloatToStr's texts for those values therefore
  // do not read back.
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
  // A well-formed number outside the range of double, such as 1E400, fails here, and the caller's
  // value stays unchanged.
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
