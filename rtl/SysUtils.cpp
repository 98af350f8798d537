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

bool TryStrToInt(std::string_view text, std::int32_t& value) {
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
    magnitude = magnitude * (hex ? 16u : 10u) + digit;
    std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    if (magnitude > limit) return false;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) {
    throw EConvertError(Format("'%s' is not a valid integer value", {text}));
  }
  return value;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  return os::CompareTextIgnoreCase(a, b);
}

void AssertFailed(std::string_view message, std::string_view file, int line) {
  // The message names the unit's source file, not the folder it was compiled from.
  std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  throw EAssertionFailed(Format("%s (%s, line %d)", {message, file, line}));
}
