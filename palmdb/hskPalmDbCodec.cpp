// The record codec of the table unit: field values packed into the record bytes of the handheld
// and unpacked from them.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "palmdb/hskPalmDb.h"
#include "palmdb/hskPalmMisc.h"

std::int32_t StrToIntOrZero(std::string_view text) {
  return text.empty() ? 0 : StrToInt(text);
}

std::int64_t StrToInt64OrZero(std::string_view text) {
  return text.empty() ? 0 : StrToInt64(text);
}

double StrToFloatOrZero(std::string_view text) {
  return text.empty() ? 0.0 : StrToFloat(text);
}

TDateTime StrToDateOrZero(std::string_view text) {
  return text.empty() ? 0.0 : StrToDate(text);
}

TDateTime StrToDateTimeOrZero(std::string_view text) {
  return text.empty() ? 0.0 : StrToDateTime(text);
}

float ToSingle(double value) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr double kRoundsToInfinity = double{kMax} + 0x1p103;
  if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  if (value > kMax) return kMax;
  if (value < -kMax) return -kMax;
  return static_cast<float>(value);
}

namespace {

// The types of even fixed size, which number alignment moves to even offsets.
bool IsEvenFixedSize(ThskPalmFieldType type) {
  switch (type) {
    case ptWord:
    case ptDate:
    case ptTime:
    case ptDateTime:
    case ptLong:
    case ptInt64:
    case ptSingle:
    case ptDouble:
      return true;
    default:
      return false;
  }
}

// The bytes a field takes: the type's fixed size, or for texts and raw bytes the definition's
// Size (a negative Size counts as 0).
std::uint64_t DefinedSize(const ThskPalmFieldDef& def) {
  std::int32_t size = def.DataType() <= ptCustom ? PalmFieldTypeSizes[def.DataType()] : 0;
  if (size < 0) size = def.Size();
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

bool IsVariableText(const ThskPalmFieldDef& def) {
  return def.DataType() == ptString && DefinedSize(def) == 0;
}

// A ptString value as the record holds it: up to its first zero byte, which ends a text there.
std::string_view StoredText(const std::string& text) {
  std::string_view view(text);
  return view.substr(0, view.find('\0'));
}

std::uint64_t AlignUp(std::uint64_t position, std::uint32_t alignment) {
  if (alignment == 0 || position % alignment == 0) return position;
  return (position / alignment + 1) * alignment;
}

std::uint64_t ReadBigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

void WriteBigEndian(std::uint8_t* bytes, std::uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    bytes[i] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

// The number of bytes an OnWriteField answer gives: its high bound plus one.
std::uint64_t AnsweredBytes(const Variant& data) {
  std::int32_t high = data.HighBound();
  return high < 0 ? 0 : static_cast<std::uint64_t>(high) + 1;
}

// Copies bytes between a record and a value. A count of 0 touches neither address, either of
// which may then be null: a record whose fields take no bytes has no buffer.
void CopyBytes(void* to, const void* from, std::size_t count) {
  if (count > 0) std::memcpy(to, from, count);
}

}  // namespace

void ThskPalmRemoteTable::RemoteToLocalRecord(const std::uint8_t* pData, std::int32_t DataSize) {
  ClearFields();
  FRecordEmpty = DataSize <= 0;
  if (FRecordEmpty) return;
  const auto size = static_cast<std::uint64_t>(DataSize);
  const ThskPalmFieldDefs& defs = *FieldDefs();
  const bool numAlign = FOptions.Contains(opNumAlign);
  const bool stringsAlign = FOptions.Contains(opStringsAlign);
  std::uint64_t p = 0;
  // A handler may change the definitions; the values keep the length they were given above.
  for (int i = 0; i < defs.Count() && static_cast<std::size_t>(i) < FValues.size(); ++i) {
    const ThskPalmFieldDef& def = *defs.Items(i);
    // Stored by index once decoded: a handler may have replaced the list meanwhile.
    auto store = [this, i](std::string text) {
      if (static_cast<std::size_t>(i) < FValues.size()) {
        FValues[static_cast<std::size_t>(i)] = std::move(text);
      }
    };
    if (OnReadField) {
      auto dataPos = static_cast<std::uint32_t>(std::min<std::uint64_t>(p, UINT32_MAX));
      std::string data;
      try {
        OnReadField(this, pData, DataSize, i, dataPos, data);
        store(std::move(data));
        p = dataPos;
        continue;
      } catch (const EAbort&) {
        // The codec decodes the field itself, from where the handler left the position.
        p = dataPos;
      }
    }
    const ThskPalmFieldType type = def.DataType();
    if (numAlign && IsEvenFixedSize(type) && p % 2 != 0) ++p;
    const std::uint64_t n = DefinedSize(def);
    if (type == ptCustom && n == 0) {
      // Raw bytes of size 0 take nothing of the record: they read as the empty text also at
      // its end, where the encoder puts them after the last byte.
      store(std::string());
      p = AlignUp(p, defs.Alignment());
      continue;
    }
    if (p >= size) {
      if (!defs.StrictFields()) return;
      throw EPalmDBError(SPalmDbFieldBeyondRecord);
    }
    if (n > 0 && p + n > size) throw EPalmDBError(SPalmDbFieldBeyondRecord);
    const std::uint8_t* at = pData + p;
    const auto* chars = reinterpret_cast<const char*>(at);
    std::string value;
    switch (type) {
      case ptString:
        if (n == 0) {
          // A text must end with its zero byte inside the record.
          const void* zero = std::memchr(at, 0, static_cast<std::size_t>(size - p));
          if (zero == nullptr) throw EPalmDBError(SPalmDbFieldBeyondRecord);
          value.assign(chars,
                       static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - at));
          p += value.size() + 1;
        } else {
          const void* zero = std::memchr(at, 0, static_cast<std::size_t>(n));
          value.assign(chars, zero == nullptr ? static_cast<std::size_t>(n)
                                              : static_cast<std::size_t>(
                                                    static_cast<const std::uint8_t*>(zero) - at));
        }
        break;
      case ptCustom:
        value.assign(chars, static_cast<std::size_t>(n));
        break;
      case ptByte:
        value = IntToStr(at[0]);
        break;
      case ptWord:
        value = IntToStr(static_cast<std::int64_t>(ReadBigEndian(at, 2)));
        break;
      case ptLong:
        value =
            IntToStr(static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadBigEndian(at, 4))));
        break;
      case ptInt64:
        value = IntToStr(static_cast<std::int64_t>(ReadBigEndian(at, 8)));
        break;
      case ptSingle:
        value = FloatToStr(std::bit_cast<float>(static_cast<std::uint32_t>(ReadBigEndian(at, 4))));
        break;
      case ptDouble:
        value = FloatToStr(std::bit_cast<double>(ReadBigEndian(at, 8)));
        break;
      case ptDate:
        value = DateToStr(PalmDateToDateTime(static_cast<std::uint16_t>(ReadBigEndian(at, 2))));
        break;
      case ptTime:
        // Hours byte first, as the desktop's 16-bit form holds it in its low byte.
        value = PalmTimeToStr(static_cast<std::uint16_t>(at[0] | at[1] << 8));
        break;
      case ptDateTime: {
        ThskPalmDateTime palm;
        CopyBytes(palm.data(), at, palm.size());
        value = DateTimeToStr(PalmDateTimeToDateTime(palm));
        break;
      }
    }
    store(std::move(value));
    p += n;  // a variable text (n 0) has moved past its zero byte already
    // Reading and writing differ here on purpose: reading exempts a ptString of any Size from
    // the record alignment, writing (LocalToRemoteRecord) only one of Size 0. That is the
    // record format: with a nonzero Alignment, a fixed-size text that the writer follows with
    // pad bytes reads back with the next fields shifted; with Alignment 0 the two agree. Do not
    // make the rules alike.
    const bool exempt =
        type == ptString &&
        (!stringsAlign || (i + 1 < defs.Count() && defs.Items(i + 1)->DataType() == ptString));
    if (!exempt) p = AlignUp(p, defs.Alignment());
  }
}

std::vector<std::uint8_t> ThskPalmRemoteTable::LocalToRemoteRecord() {
  const ThskPalmFieldDefs& defs = *FieldDefs();
  const bool numAlign = FOptions.Contains(opNumAlign);
  const bool stringsAlign = FOptions.Contains(opStringsAlign);
  auto valueOf = [this](int i) -> const std::string& {
    if (i < 0 || static_cast<std::size_t>(i) >= FValues.size()) RaiseListIndexError(i);
    return FValues[static_cast<std::size_t>(i)];
  };
  auto byteCount = [&](const ThskPalmFieldDef& def, int i) -> std::uint64_t {
    if (IsVariableText(def)) return StoredText(valueOf(i)).size() + 1;
    return DefinedSize(def);
  };
  // Reading and writing differ here on purpose: writing exempts from the record alignment only
  // a ptString of Size 0, never one of a fixed Size, while reading (RemoteToLocalRecord) exempts
  // a ptString of any Size. That is the record format; do not make the rules alike.
  auto exempt = [&](const ThskPalmFieldDef& def, int i) {
    return IsVariableText(def) &&
           (!stringsAlign || (i + 1 < defs.Count() && defs.Items(i + 1)->DataType() == ptString));
  };
  // A handler's answer for the field, or false when it hands the field back.
  auto askHandler = [this](int i, Variant& data) {
    if (!OnWriteField) return false;
    try {
      OnWriteField(this, i, data);
      return true;
    } catch (const EAbort&) {
      return false;
    }
  };

  // Size pass.
  std::uint64_t p = 0;
  for (int i = 0; i < defs.Count(); ++i) {
    const ThskPalmFieldDef& def = *defs.Items(i);
    Variant data;
    if (askHandler(i, data)) {
      p += AnsweredBytes(data);
      continue;
    }
    if (numAlign && IsEvenFixedSize(def.DataType()) && p % 2 != 0) ++p;
    p += byteCount(def, i);
    if (!exempt(def, i)) p = AlignUp(p, defs.Alignment());
  }
  // The Sync Manager's block carries the size in 16 bits.
  if (p > PalmMaxRecordSize) throw Exception(SPalmDbRecordBeyondLimits);
  const std::uint64_t size = p;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);

  // Fill pass.
  p = 0;
  for (int i = 0; i < defs.Count(); ++i) {
    const ThskPalmFieldDef& def = *defs.Items(i);
    Variant data;
    if (askHandler(i, data)) {
      const std::int32_t high = data.HighBound();
      for (std::int32_t k = 0; k <= high; ++k) {
        if (p >= size) throw Exception(SPalmDbRecordBeyondLimits);
        buffer[static_cast<std::size_t>(p++)] =
            static_cast<std::uint8_t>(data.Element(k).AsInteger());
      }
      continue;
    }
    const ThskPalmFieldType type = def.DataType();
    if (numAlign && IsEvenFixedSize(type) && p % 2 != 0) ++p;
    const std::uint64_t count = byteCount(def, i);
    if (p + count > size) throw Exception(SPalmDbRecordBeyondLimits);
    std::uint8_t* at = buffer.data() + p;
    const std::string& text = valueOf(i);
    switch (type) {
      case ptString:
      case ptCustom: {
        std::string_view bytes = type == ptString ? StoredText(text) : std::string_view(text);
        // A variable text takes its bytes and a zero byte; a fixed field its first bytes, the
        // rest staying zero.
        std::size_t copied = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes.size(), IsVariableText(def) ? count - 1 : count));
        CopyBytes(at, bytes.data(), copied);
        break;
      }
      case ptByte:
        at[0] = static_cast<std::uint8_t>(StrToIntOrZero(text));
        break;
      case ptWord:
        WriteBigEndian(at, static_cast<std::uint16_t>(StrToIntOrZero(text)), 2);
        break;
      case ptLong:
        WriteBigEndian(at, static_cast<std::uint32_t>(StrToIntOrZero(text)), 4);
        break;
      case ptInt64:
        WriteBigEndian(at, static_cast<std::uint64_t>(StrToInt64OrZero(text)), 8);
        break;
      case ptSingle:
        WriteBigEndian(at, std::bit_cast<std::uint32_t>(ToSingle(StrToFloatOrZero(text))), 4);
        break;
      case ptDouble:
        WriteBigEndian(at, std::bit_cast<std::uint64_t>(StrToFloatOrZero(text)), 8);
        break;
      case ptDate:
        WriteBigEndian(at, DateTimeToPalmDate(StrToDateOrZero(text)), 2);
        break;
      case ptTime: {
        std::uint16_t time = StrToPalmTime(text);
        at[0] = static_cast<std::uint8_t>(time & 0xFF);
        at[1] = static_cast<std::uint8_t>(time >> 8);
        break;
      }
      case ptDateTime: {
        ThskPalmDateTime palm;
        DateTimeToPalmDateTime(palm, StrToDateTimeOrZero(text));
        CopyBytes(at, palm.data(), palm.size());
        break;
      }
    }
    p += count;
    if (!exempt(def, i)) p = AlignUp(p, defs.Alignment());
  }
  return buffer;
}
