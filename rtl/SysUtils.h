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

// A type cast of an object to a class it does not belong to: "Invalid class typecast".
class EInvalidCast : public Exception {
 public:
  using Exception::Exception;
  ~EInvalidCast() override;
};

// The memory ran out: "Out of memory".
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
  ~EOutOfMemory() override;
};

// Called inside a handler: raises the failure being handled as one of this tree, so that a
// handler of the tree sees every failure of the C++ standard library too. An Exception goes on
// as it is, std::bad_alloc becomes EOutOfMemory, any other std::exception an Exception with its
// text; anything else goes on unchanged.
[[noreturn]] void RaiseInExceptionTree();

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

// The same forms for 64-bit integers; hexadecimal values take the full unsigned 64-bit range.
bool TryStrToInt64(std::string_view text, std::int64_t& value);
// Raises EConvertError "'%s' is not a valid integer value".
std::int64_t StrToInt64(std::string_view text);

// The texts of numbers, dates and times follow these settings. A TFormatSettings made without
// values holds those of the C locale: the point as decimal separator, dates "mm/dd/yy", times
// "hh:nn:ss".
//
// In the two formats, "d" and "dd" stand for the day, "m" and "mm" for the month (or for the
// minute right after an hour), "yy" and "yyyy" for the year, "h" and "hh" for the hour, "n" and
// "nn" for the minute, "s" and "ss" for the second, "z" and "zzz" for the millisecond; "ampm"
// (letter case ignored) stands for TimeAMString before noon and TimePMString from noon on, and
// makes the hours of the format run from 1 to 12; "/" stands for DateSeparator and ":" for
// TimeSeparator; text between quotes and every other character is copied as it stands. Dates
// are read in the order of day, month and year that ShortDateFormat shows, with DateSeparator
// between the three numbers; a year of one or two digits is taken in 1950 to 2049. Times are
// read as hours, TimeSeparator and minutes, optionally TimeSeparator and seconds, with an
// optional marker of the half of the day before or after them (TimeAMString, TimePMString,
// "AM" or "PM", letter case ignored), which makes the hours run from 1 to 12.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "mm/dd/yy";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";

  bool operator==(const TFormatSettings&) const = default;
};

// The settings every conversion below uses. They start as those of the C locale (a
// TFormatSettings made without values); the program or library that is started sets them from
// the user's locale before anything else runs (UserFormatSettings, os/Locale.h), and a test may
// change them at any time.
extern TFormatSettings FormatSettings;

// Floating point: the general format with at most 15 significant digits and the decimal
// separator of the settings; scientific notation ("1,5E20", "1E-5") for values of 1E15 and more
// and below 1E-4.
std::string FloatToStr(double value);
// Leading and trailing blanks, an optional sign, digits with at most one decimal separator, an
// optional exponent; raises EConvertError "'%s' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);

// A date-time value: days since 30 December 1899 00:00, the fraction being the time of day. For
// a value below 0 the whole part is the day and the fraction, taken positive, the time of day.
using TDateTime = double;

// Dates from 1 January 0001 to 31 December 9999; raise EConvertError "Invalid argument to date
// encode" for any other.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);
// Hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999; raise EConvertError
// "Invalid argument to time encode" for any other.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// The date and the time of day of a value, to the millisecond. A value outside the dates above
// (or no number at all) decodes as year, month and day 0.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);

// All the parts of a date-time value at once.
struct TDateTimeParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
TDateTimeParts DecodeDateTime(TDateTime value);
// 1 for Sunday to 7 for Saturday; 0 for a value outside the dates above.
int DayOfWeek(TDateTime value);

// Texts of dates and times in the formats of the settings. DateTimeToStr writes the date, and a
// blank and the time unless hours, minutes and seconds are all 0.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);
// Raise EConvertError "'%s' is not a valid date", "'%s' is not a valid time" or "'%s' is not a
// valid date and time". A date and time text is a date, a date followed by a time, or a time.
bool TryStrToDate(std::string_view text, TDateTime& value);
TDateTime StrToDate(std::string_view text);
bool TryStrToTime(std::string_view text, TDateTime& value);
TDateTime StrToTime(std::string_view text);
bool TryStrToDateTime(std::string_view text, TDateTime& value);
TDateTime StrToDateTime(std::string_view text);

// Compares two texts without regard to the letter case of the ASCII letters; other bytes must be
// equal.
bool SameText(std::string_view a, std::string_view b) noexcept;

// Fails an assertion: raises EAssertionFailed "%s (%s, line %d)".
[[noreturn]] void AssertFailed(std::string_view message, std::string_view file, int line);

#define KVR_ASSERT(condition, message)                             \
  do {                                                             \
    if (!(condition)) AssertFailed((message), __FILE__, __LINE__); \
  } while (false)
