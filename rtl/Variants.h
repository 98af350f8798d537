// Variant: a value of one of a few kinds that converts between them on demand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "rtl/SysUtils.h"

// A variant that cannot take part in an operation: not an array, an index outside the array,
// an overflow.
class EVariantError : public Exception {
 public:
  using Exception::Exception;
  ~EVariantError() override;
};

// A variant of a kind that does not convert to the kind asked for: "Could not convert variant of
// type (%s) into type (%s)".
class EVariantTypeCastError : public EVariantError {
 public:
  using EVariantError::EVariantError;
  ~EVariantTypeCastError() override;
};

enum TVarType : std::uint8_t {
  varEmpty,
  varNull,
  varInteger,  // signed 32-bit
  varDouble,
  varDate,  // a TDateTime
  varString,
  varArray,  // one dimension of variants with its own low bound
};

class Variant;

// The elements of an array variant and the index of its first element.
struct TVarArrayData {
  std::int32_t LowBound = 0;
  std::vector<Variant> Elements;
};

class Variant {
 public:
  Variant() = default;                                             // empty
  Variant(std::int32_t value) : value_(value) {}                   // NOLINT
  Variant(double value) : value_(value) {}                         // NOLINT
  Variant(std::string value) : value_(std::move(value)) {}         // NOLINT
  Variant(const char* value) : value_(std::string(value)) {}       // NOLINT
  Variant(TVarArrayData value) : value_(std::move(value)) {}       // NOLINT
  Variant(std::string_view value) : value_(std::string(value)) {}  // NOLINT

  TVarType VarType() const noexcept;
  bool IsEmpty() const noexcept { return VarType() == varEmpty; }
  bool IsNull() const noexcept { return VarType() == varNull; }
  bool IsArray() const noexcept { return VarType() == varArray; }

  // The text of the value: empty for an empty variant, decimal digits for an integer,
  // FloatToStr for a double, DateTimeToStr for a date-time. A null or an array raises
  // EVariantTypeCastError.
  std::string AsString() const;
  // The value as a 32-bit integer: 0 for an empty variant, doubles and date-times rounded to the
  // nearest (half to even), texts read as integers or floating-point numbers. A null, an array
  // or an unreadable text raises EVariantTypeCastError, a value outside the range
  // EVariantError "Variant overflow".
  std::int32_t AsInteger() const;
  // The value as a double: 0 for an empty variant, texts read as floating-point numbers.
  double AsDouble() const;

  // Bounds and elements of an array; EVariantError "Variant is not an array" for any other
  // kind, "Variant or safe array index out of bounds" for an index outside the bounds.
  std::int32_t LowBound() const;
  std::int32_t HighBound() const;
  const Variant& Element(std::int32_t index) const;
  void SetElement(std::int32_t index, Variant value);

 private:
  friend Variant Null();
  friend Variant VarFromDateTime(TDateTime value);
  struct TNull {};
  struct TDate {
    TDateTime value;
  };
  explicit Variant(TNull) : value_(TNull{}) {}
  explicit Variant(TDate date) : value_(date) {}

  const TVarArrayData& ArrayData() const;
  std::size_t ElementIndex(std::int32_t index) const;
  [[noreturn]] void RaiseCastError(const char* target) const;

  std::variant<std::monostate, TNull, std::int32_t, double, TDate, std::string, TVarArrayData>
      value_;
};

// The null variant.
Variant Null();
// A variant of the date-time kind.
Variant VarFromDateTime(TDateTime value);
// An array with the low bound 0 holding the values in order.
Variant VarArrayOf(std::initializer_list<Variant> values);
// An array of empty elements with the indices low to high (none when high is below low).
Variant VarArrayCreate(std::int32_t low, std::int32_t high);
