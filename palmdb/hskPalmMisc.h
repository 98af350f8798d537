// Conversions between the desktop's values and the handheld's forms, and the silent deletion of
// a folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

// A creator ID or type code that is not four characters of codes 32 to 127.
class ECreatorIDError : public Exception {
 public:
  using Exception::Exception;
  ~ECreatorIDError() override;
};

// A Palm time that holds the no-time value where a time is needed.
class ETimeError : public Exception {
 public:
  using Exception::Exception;
  ~ETimeError() override;
};

// A memory stream that remembers whether anything was written into it. Sizing, writing, setting
// the capacity and loading mark it, even when they change nothing; Clear, reading and seeking do
// not. Nothing here ever clears the mark; its owner may.
class ThskModifiedMemoryStream : public TMemoryStream {
 public:
  ThskModifiedMemoryStream() = default;
  ~ThskModifiedMemoryStream() override;

  bool Modified() const noexcept { return FModified; }
  void SetModified(bool value) noexcept { FModified = value; }

  void SetSize(std::int64_t newSize) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  // The number of bytes allocated, and a change of it.
  virtual std::int64_t GetCapacity() const;
  virtual void SetCapacity(std::int64_t newCapacity);
  // The whole content of the source becomes the stream's content.
  void LoadFromStream(TStream& source);

 private:
  bool FModified = false;
};

// True for a text of exactly four characters, each of code 32 to 127.
bool IsValidCreatorID(std::string_view S);
// The numeric form: the first character in the most significant byte. Raises ECreatorIDError
// "The Creator ID "%s" is invalid".
std::uint32_t StrToCreatorID(std::string_view S);

// Palm date: bits 15-9 the year minus 1904, 8-5 the month, 4-0 the day; 0 is no date and stands
// for the zero date (date-time 0).
TDateTime PalmDateToDateTime(std::uint16_t D);
// The year wraps modulo 128 outside 1904 to 2031; the zero date gives 0.
std::uint16_t DateTimeToPalmDate(TDateTime V);

// Palm time: the low byte holds the hours, the high byte the minutes; $FFFF is no time.
inline constexpr std::uint16_t PalmNoTime = 0xFFFF;
// Raises ETimeError "The specified time is a null time value" for no time.
TDateTime PalmTimeToDateTime(std::uint16_t T);
std::uint16_t DateTimeToPalmTime(TDateTime V);
// The long time text; empty for no time.
std::string PalmTimeToStr(std::uint16_t T);
// No time for the empty text.
std::uint16_t StrToPalmTime(std::string_view S);

// Palm date-time: second, minute, hour, day, month, year and weekday (0 = Sunday), seven 16-bit
// fields, most significant byte first; fourteen zero bytes are no date-time.
using ThskPalmDateTime = std::array<std::uint8_t, 14>;
TDateTime PalmDateTimeToDateTime(const ThskPalmDateTime& R);
void DateTimeToPalmDateTime(ThskPalmDateTime& R, TDateTime V);

// The lowest NumBytes bytes of Value in reverse order, every higher byte 0. NumBytes from 1 to
// 8; any other fails the assertion "Illegal # Bytes for ReverseVal".
std::int64_t ReverseVal(int NumBytes, std::int64_t Value);

// Deletes the folder with everything in it (or the file) silently and for good; answers the
// system's result code, 0 on success. Never raises.
std::int32_t DeleteTree(std::string_view Path) noexcept;
