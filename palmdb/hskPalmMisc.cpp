/*
 * Converts creator IDs, dates and times between desktop values and the handheld's packed forms,
 * and keeps the mark of a memory stream that has been changed. The date and time functions come in
 * pairs that unpack and pack the same layout, with a reserved value on the handheld side for a
 * missing date or time. The text forms of a time go through that pair, and a creator ID gets its
 * byte order from ReverseVal.
 */
#include "palmdb/hskPalmMisc.h"

#include "os/Shell.h"

ECreatorIDError::~ECreatorIDError() = default;
ETimeError::~ETimeError() = default;

ThskModifiedMemoryStream::~ThskModifiedMemoryStream() = default;

void ThskModifiedMemoryStream::SetSize(std::int64_t newSize) {
  // The mark is set after the base call, here and in the other overrides, so a base call that
  // throws leaves it as it was.
  TMemoryStream::SetSize(newSize);
  FModified = true;
}

std::int32_t ThskModifiedMemoryStream::Write(const void* buffer, std::int32_t count) {
  std::int32_t written = TMemoryStream::Write(buffer, count);
  FModified = true;
  return written;
}

std::int64_t ThskModifiedMemoryStream::GetCapacity() const {
  return Capacity();
}

void ThskModifiedMemoryStream::SetCapacity(std::int64_t newCapacity) {
  TMemoryStream::SetCapacity(newCapacity);
  FModified = true;
}

void ThskModifiedMemoryStream::LoadFromStream(TStream& source) {
  TMemoryStream::LoadFromStream(source);
  FModified = true;
}

bool IsValidCreatorID(std::string_view S) {
  if (S.size() != 4) return false;
  for (char c : S) {
    auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 127) return false;
  }
  return true;
}

std::uint32_t StrToCreatorID(std::string_view S) {
  if (!IsValidCreatorID(S)) throw ECreatorIDError(Format("The Creator ID \"%s\" is invalid", {S}));
  // The characters read as a little-endian number, then turned around.
  std::int64_t little = 0;
  // "abcd" gives 0x64636261 here, and ReverseVal turns it into 0x61626364.
  for (int i = 3; i >= 0; --i) {
    little = (little << 8) | static_cast<unsigned char>(S[static_cast<std::size_t>(i)]);
  }
  return static_cast<std::uint32_t>(ReverseVal(4, little));
}

TDateTime PalmDateToDateTime(std::uint16_t D) {
  if (D == 0) return 0;
  // 0xC0A1 unpacks to 96, 5 and 1, which is 1 May 2000.
  return EncodeDate(1904 + (D >> 9), (D >> 5) & 0x0F, D & 0x1F);
}

std::uint16_t DateTimeToPalmDate(TDateTime V) {
  if (V == 0) return 0;
  int year = 0;
  int month = 0;
  int day = 0;
  DecodeDate(V, year, month, day);
  return static_cast<std::uint16_t>((year - 1904) * 512 + month * 32 + day);
}

TDateTime PalmTimeToDateTime(std::uint16_t T) {
  if (T == PalmNoTime) throw ETimeError("The specified time is a null time value");
  // 0x1E09 is 9:30: low byte 9, high byte 30.
  return EncodeTime(T & 0xFF, T >> 8, 0, 0);
}

std::uint16_t DateTimeToPalmTime(TDateTime V) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int msec = 0;
  DecodeTime(V, hour, minute, second, msec);
  // Seconds and milliseconds have no place in this form and are dropped.
  return static_cast<std::uint16_t>(minute << 8 | hour);
}

std::string PalmTimeToStr(std::uint16_t T) {
  TDateTime time = 0;
  try {
    time = PalmTimeToDateTime(T);
  } catch (const ETimeError&) {
    return std::string();
  }
  return TimeToStr(time);
}

std::uint16_t StrToPalmTime(std::string_view S) {
  if (S.empty()) return PalmNoTime;
  return DateTimeToPalmTime(StrToTime(S));
}

namespace {

int Field(const ThskPalmDateTime& R, std::size_t index) {
  return R[2 * index] << 8 | R[2 * index + 1];
}

void SetField(ThskPalmDateTime& R, std::size_t index, int value) {
  R[2 * index] = static_cast<std::uint8_t>(value >> 8);
  R[2 * index + 1] = static_cast<std::uint8_t>(value);
}

}  // namespace

TDateTime PalmDateTimeToDateTime(const ThskPalmDateTime& R) {
  int year = Field(R, 5);
  int month = Field(R, 4);
  int day = Field(R, 3);
  // Only the date fields decide; a time of day beside a zero date is ignored.
  if (year == 0 && month == 0 && day == 0) return 0;
  TDateTime date = EncodeDate(year, month, day);
  TDateTime time = EncodeTime(Field(R, 2), Field(R, 1), Field(R, 0), 0);
  // Before day zero the time fraction counts away from zero: day -1 at 6:00 is -1.25, not -0.75.
  return date < 0 ? date - time : date + time;
}

void DateTimeToPalmDateTime(ThskPalmDateTime& R, TDateTime V) {
  R.fill(0);
  if (V == 0) return;
  const auto [year, month, day, hour, minute, second, msec] = DecodeDateTime(V);
  SetField(R, 0, second);
  SetField(R, 1, minute);
  SetField(R, 2, hour);
  SetField(R, 3, day);
  SetField(R, 4, month);
  SetField(R, 5, year);
  SetField(R, 6, DayOfWeek(V) - 1);
}

std::int64_t ReverseVal(int NumBytes, std::int64_t Value) {
  KVR_ASSERT(NumBytes >= 1 && NumBytes <= 8, "Illegal # Bytes for ReverseVal");
  // Unsigned, so that the right shifts bring in zeros for a negative value.
  auto bits = static_cast<std::uint64_t>(Value);
  std::uint64_t result = 0;
  for (int i = 0; i < NumBytes; ++i) {
    // ReverseVal(2, 0x1234) takes 0x34 first, then 0x12, and gives 0x3412.
    result = result << 8 | (bits & 0xFF);
    bits >>= 8;
  }
  return static_cast<std::int64_t>(result);
}

std::int32_t DeleteTree(std::string_view Path) noexcept {
  return os::DeleteTreeSilently(Path);
}
