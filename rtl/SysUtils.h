// The exception tree of the whole library and the text formatting it is built on.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// Root of every failure the library raises. Texts are code page 1252 bytes.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  ~Exception() override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The silent exception: it ends an operation without being reported.
class EAbort : public Exception {
 public:
  using Exception::Exception;
  ~EAbort() override;
};

// A text that does not convert, or a format that does not match its arguments.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  ~EConvertError() override;
};

// A failed assertion: "%s (%s, line %d)" with the message, the source file and the line.
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
  ~EAssertionFailed() override;
};

// A failure reported by the operating system, with its text.
class EOSError : public Exception {
 public:
  using Exception::Exception;
  ~EOSError() override;
};

// One argument of Format: an integer, a floating-point number or a text.
class FormatArg {
 public:
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
      FormatArg(T value) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>) {
      value_ = static_cast<std::int64_t>(value);
    } else {
      value_ = static_cast<std::uint64_t>(value);
    }
  }
  FormatArg(double value) : value_(value) {}                         // NOLINT
  FormatArg(std::string_view value) : value_(value) {}               // NOLINT
  FormatArg(const std::string& value) : value_(value) {}             // NOLINT
  FormatArg(const char* value) : value_(std::string_view(value)) {}  // NOLINT

  const std::variant<std::int64_t, std::uint64_t, double, std::string_view>& Value() const {
    return value_;
  }

 private:
  std::variant<std::int64_t, std::uint64_t, double, std::string_view> value_;
};

// Formats like the platform's Format: "%" ["-"] [width] ["." precision] and one of d, u, x, s,
// f, g, or "%%". A directive that does not match its argument raises EConvertError.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

std::string IntToStr(std::int64_t value);

// Integer texts: leading blanks, an optional sign, then decimal digits or a hexadecimal number
// after "$", "x", "X", "0x" or "0X"; nothing may follow. Hexadecimal values take the full
// unsigned 32-bit range and wrap into the signed one.
bool TryStrToInt(std::string_view text, std::int32_t& value);
// Raises EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// The locale-aware comparison of texts without regard to letter case, for the user's default
// locale: below 0, 0 or above 0.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b) == 0;
}

// Fails an assertion: raises EAssertionFailed "%s (%s, line %d)".
[[noreturn]] void AssertFailed(std::string_view message, std::string_view file, int line);

#define KVR_ASSERT(condition, message)                             \
  do {                                                             \
    if (!(condition)) AssertFailed((message), __FILE__, __LINE__); \
  } while (false)
