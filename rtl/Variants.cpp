/*
 * Reads a tagged value as text, integer or double, and builds and indexes array variants. Each
 * conversion switches on the kind, which is the position of the held alternative, and either
 * leaves from its case or breaks out to the one cast error at the end. Array access passes one
 * check that the value is an array and, for elements, one that turns the index into an offset, so
 * a wrong kind or index surfaces as EVariantError.
 */
#include "rtl/Variants.h"

#include <cmath>

EVariantError::~EVariantError() = default;
EVariantTypeCastError::~EVariantTypeCastError() = default;

namespace {

const char* VarTypeName(TVarType type) {
  switch (type) {
    case varEmpty:
      return "Empty";
    case varNull:
      return "Null";
    case varInteger:
      return "Integer";
    case varDouble:
      return "Double";
    case varDate:
      return "Date";
    case varString:
      return "String";
    case varArray:
      return "Array Variant";
  }
  return "Unknown";
}

[[noreturn]] void RaiseOverflow() {
  throw EVariantError("Variant overflow");
}

std::int32_t RoundToInteger(double value) {
  double rounded = std::nearbyint(value);  // half to even in the default rounding mode
  // Written as a negation so that a NaN, for which both comparisons are false, raises as well. The
  // test precedes the cast, which is undefined out of range; 2147483647.5 rounds to 2147483648 and
  // raises.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) RaiseOverflow();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

TVarType Variant::VarType() const noexcept {
  // The order of the alternatives in value_ must match TVarType: std::int32_t stands third, at
  // index 2, which is varInteger. Adding or moving a kind means changing both.
  return static_cast<TVarType>(value_.index());
}

void Variant::RaiseCastError(const char* target) const {
  throw EVariantTypeCastError(Format("Could not convert variant of type (%s) into type (%s)",
                                     {VarTypeName(VarType()), target}));
}

std::string Variant::AsString() const {
  switch (VarType()) {
    case varEmpty:
      return std::string();
    case varInteger:
      return IntToStr(std::get<std::int32_t>(value_));
    case varDouble:
      return FloatToStr(std::get<double>(value_));
    case varDate:
      return DateTimeToStr(std::get<TDate>(value_).value);
    case varString:
      return std::get<std::string>(value_);
    case varNull:
    case varArray:
      break;
  }
  RaiseCastError("String");
}

std::int32_t Variant::AsInteger() const {
  switch (VarType()) {
    case varEmpty:
      return 0;
    case varInteger:
      return std::get<std::int32_t>(value_);
    case varDouble:
      return RoundToInteger(std::get<double>(value_));
    case varDate:
      return RoundToInteger(std::get<TDate>(value_).value);
    case varString: {
      const std::string& text = std::get<std::string>(value_);
      std::int32_t integer = 0;
      // A text that is no integer gets a second try as a number, so one read as 2.5 gives 2. If
      // both fail, the break leads to the cast error.
      if (TryStrToInt(text, integer)) return integer;
      double number = 0;
      if (TryStrToFloat(text, number)) return RoundToInteger(number);
      break;
    }
    case varNull:
    case varArray:
      break;
  }
  RaiseCastError("Integer");
}

double Variant::AsDouble() const {
  switch (VarType()) {
    case varEmpty:
      return 0;
    case varInteger:
      return std::get<std::int32_t>(value_);
    case varDouble:
      return std::get<double>(value_);
    case varDate:
      return std::get<TDate>(value_).value;
    case varString: {
      double number = 0;
      if (TryStrToFloat(std::get<std::string>(value_), number)) return number;
      break;
    }
    case varNull:
    case varArray:
      break;
  }
  RaiseCastError("Double");
}

const TVarArrayData& Variant::ArrayData() const {
  const auto* data = std::get_if<TVarArrayData>(&value_);
  if (data == nullptr) throw EVariantError("Variant is not an array");
  return *data;
}

std::int32_t Variant::LowBound() const {
  return ArrayData().LowBound;
}

std::int32_t Variant::HighBound() const {
  const TVarArrayData& data = ArrayData();
  // Low bound 3 with three elements gives 5; an empty array gives one less than its low bound.
  return static_cast<std::int32_t>(data.LowBound + static_cast<std::int64_t>(data.Elements.size()) -
                                   1);
}

std::size_t Variant::ElementIndex(std::int32_t index) const {
  const TVarArrayData& data = ArrayData();
  // Subtracted in 64 bits: index 2147483647 with low bound -1 is 2147483648, too large for an
  // int32_t.
  std::int64_t offset = static_cast<std::int64_t>(index) - data.LowBound;
  if (offset < 0 || offset >= static_cast<std::int64_t>(data.Elements.size())) {
    throw EVariantError("Variant or safe array index out of bounds");
  }
  return static_cast<std::size_t>(offset);
}

const Variant& Variant::Element(std::int32_t index) const {
  return ArrayData().Elements[ElementIndex(index)];
}

void Variant::SetElement(std::int32_t index, Variant value) {
  // Raises for a value that is no array, so the std::get below cannot fail.
  std::size_t offset = ElementIndex(index);
  std::get<TVarArrayData>(value_).Elements[offset] = std::move(value);
}

Variant Null() {
  return Variant(Variant::TNull{});
}

Variant VarFromDateTime(TDateTime value) {
  return Variant(Variant::TDate{value});
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  return Variant(TVarArrayData{0, std::vector<Variant>(values)});
}

Variant VarArrayCreate(std::int32_t low, std::int32_t high) {
  TVarArrayData data;
  data.LowBound = low;
  if (high >= low) {
    // Bounds 3 to 5 give 5 - 3 + 1 = 3 elements; widened first, as the difference may exceed 32
    // bits.
    data.Elements.resize(static_cast<std::size_t>(static_cast<std::int64_t>(high) - low + 1));
  }
  return Variant(std::move(data));
}
