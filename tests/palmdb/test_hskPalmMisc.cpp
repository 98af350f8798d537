/*
 * Tests the conversions between Palm formats and native values, the byte reversal, the memory
 * stream that remembers writes, and the removal of folder trees. The conversions are checked in
 * both directions against fixed bit patterns, including the zero and missing values and the
 * patterns that must be refused. Failures are compared by message text, so the wording is part of
 * what is tested. The last test works on real files inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "palmdb/hskPalmMisc.h"
#include "tests/support/FormatSettingsScope.h"
#include "tests/support/MessageOf.h"
#include "tests/support/TempFolder.h"

namespace {

// Fills from the front and leaves the rest zero, so a short list is a valid start of a record. The
// index is not checked: give no more values than the array has bytes.
ThskPalmDateTime Bytes(std::initializer_list<int> values) {
  ThskPalmDateTime r{};
  std::size_t i = 0;
  for (int v : values) r[i++] = static_cast<std::uint8_t>(v);
  return r;
}

// Minutes go in the high byte and hours in the low one: 13:45 is 45 << 8 | 13, which is 0x2D0D.
std::uint16_t PalmTime(int hours, int minutes) {
  return static_cast<std::uint16_t>(minutes << 8 | hours);
}

}  // namespace

TEST(CreatorID, ValidTextsAreFourCharactersOf32To127) {
  struct Case {
    std::string text;
    bool valid;
  };
  // 0x7F is the highest character accepted and 0x80 the first refused. The Z after a hex escape
  // ends it, since a hex digit there would join the escape. The explicit length keeps the zero
  // byte and what follows it in the text.
  for (const Case& c :
       {Case{"DATA", true}, Case{"    ", true}, Case{"KV\x7FZ", true}, Case{"KVR", false},
        Case{"KVRAX", false}, Case{"", false}, Case{"KV\tA", false}, Case{"KV\x80Z", false},
        Case{"KV\xE9Z", false}, Case{std::string("KV\0A", 4), false}}) {
    EXPECT_EQ(IsValidCreatorID(c.text), c.valid) << c.text;
  }
  EXPECT_EQ(StrToCreatorID("DATA"), 0x44415441u);
  EXPECT_EQ(StrToCreatorID("KVRA"), 0x4B565241u);
  EXPECT_EQ(MessageOf([] { StrToCreatorID(""); }), "The Creator ID \"\" is invalid");
  EXPECT_THROW(StrToCreatorID("abc"), ECreatorIDError);
}

TEST(PalmDate, Conversions) {
  struct Case {
    int year, month, day;
    std::uint16_t palm;
  };
  // A date packs years since 1904, month and day into 7, 4 and 5 bits. For 15 March 2004 that is
  // 100 << 9 | 3 << 5 | 15, or 0xC800 + 0x60 + 0x0F = 0xC86F.
  for (const Case& c : {Case{2004, 3, 15, 0xC86F}, Case{1904, 1, 1, 0x0021},
                        Case{2031, 12, 31, 0xFF9F}, Case{2000, 2, 29, 0xC05D}}) {
    TDateTime date = EncodeDate(c.year, c.month, c.day);
    EXPECT_EQ(DateTimeToPalmDate(date), c.palm);
    EXPECT_EQ(DateTimeToPalmDate(date + 0.75), c.palm);  // the time of day is ignored
    EXPECT_EQ(PalmDateToDateTime(c.palm), date);
  }
  // Zero stands for the zero date in both directions and is not refused for its month and day 0.
  EXPECT_EQ(PalmDateToDateTime(0), 0);
  EXPECT_EQ(DateTimeToPalmDate(0), 0);
  // Years outside 1904 to 2031 wrap modulo 128.
  EXPECT_EQ(DateTimeToPalmDate(EncodeDate(2032, 1, 1)), 0x0021);
  // 1903 is one year before the start, so the year bits become 127: 0xFE00 plus 0x21 for 1
  // January.
  EXPECT_EQ(DateTimeToPalmDate(EncodeDate(1903, 1, 1)), 0xFE21);
  // 0xFFFF is refused for its month, 15. In 0xC85E the low nine bits are 94, that is 2 * 32 + 30.
  for (int bad : {0xFFFF, 0xC80F /* month 0 */, 0xC860 /* day 0 */, 0xC85E /* 30 February */}) {
    EXPECT_EQ(MessageOf([&] { PalmDateToDateTime(static_cast<std::uint16_t>(bad)); }),
              "Invalid argument to date encode")
        << bad;
  }
}

TEST(PalmTime, Conversions) {
  // The texts expected below depend on the format settings in force while this object lives.
  TFormatSettingsScope brazilian;
  EXPECT_EQ(DateTimeToPalmTime(EncodeTime(13, 45, 0, 0)), PalmTime(13, 45));
  // The day number in front and the 59 seconds are both dropped.
  EXPECT_EQ(DateTimeToPalmTime(38061 + EncodeTime(23, 59, 59, 0)), PalmTime(23, 59));
  EXPECT_EQ(DateTimeToPalmTime(0), 0);
  EXPECT_EQ(PalmTimeToDateTime(PalmTime(13, 45)), EncodeTime(13, 45, 0, 0));
  EXPECT_EQ(PalmTimeToStr(PalmTime(13, 45)), "13:45:00");
  EXPECT_EQ(PalmTimeToStr(PalmNoTime), "");
  // An empty text and PalmNoTime stand for each other, but a text of one blank is an error.
  EXPECT_EQ(StrToPalmTime(""), PalmNoTime);
  EXPECT_EQ(StrToPalmTime("07:05:59"), PalmTime(7, 5));
  EXPECT_EQ(MessageOf([] { PalmTimeToDateTime(PalmNoTime); }),
            "The specified time is a null time value");
  EXPECT_THROW(PalmTimeToDateTime(PalmNoTime), ETimeError);
  // One FF byte alone is an impossible time, no missing one.
  for (std::uint16_t bad :
       {PalmTime(0xFF, 0), PalmTime(0, 0xFF), PalmTime(24, 0), PalmTime(0, 60)}) {
    EXPECT_EQ(MessageOf([&] { PalmTimeToDateTime(bad); }), "Invalid argument to time encode");
    EXPECT_EQ(MessageOf([&] { PalmTimeToStr(bad); }), "Invalid argument to time encode");
  }
  EXPECT_EQ(MessageOf([] { StrToPalmTime("x"); }), "'x' is not a valid time");
  EXPECT_EQ(MessageOf([] { StrToPalmTime(" "); }), "' ' is not a valid time");
}

TEST(PalmDateTime, Conversions) {
  TDateTime monday = EncodeDate(2004, 3, 15) + EncodeTime(13, 45, 30, 0);
  // Seven words with the high byte first: second 30, minute 45, hour 13, day 15, month 3, year
  // 2004 (0x07D4) and weekday 1 for the Monday.
  ThskPalmDateTime expected =
      Bytes({0x00, 0x1E, 0x00, 0x2D, 0x00, 0x0D, 0x00, 0x0F, 0x00, 0x03, 0x07, 0xD4, 0x00, 0x01});
  ThskPalmDateTime r{};
  DateTimeToPalmDateTime(r, monday);
  EXPECT_EQ(r, expected);
  EXPECT_EQ(PalmDateTimeToDateTime(expected), monday);

  // The filler shows that converting the zero date overwrites the whole array.
  r.fill(0xAA);
  DateTimeToPalmDateTime(r, 0);
  EXPECT_EQ(r, ThskPalmDateTime{});
  EXPECT_EQ(PalmDateTimeToDateTime(ThskPalmDateTime{}), 0);
  // Year, month and day 0 read as the zero date whatever the time says.
  EXPECT_EQ(PalmDateTimeToDateTime(Bytes({0, 0, 0, 0, 0, 10})), 0);
  // The weekday is not read.
  ThskPalmDateTime wrongDay = expected;
  // Bytes 13, 9 and 5 are the low bytes of weekday, month and hour, which is why the changes here
  // and below hit one value each.
  wrongDay[13] = 5;
  EXPECT_EQ(PalmDateTimeToDateTime(wrongDay), monday);

  ThskPalmDateTime badMonth = expected;
  badMonth[9] = 13;
  EXPECT_EQ(MessageOf([&] { PalmDateTimeToDateTime(badMonth); }),
            "Invalid argument to date encode");
  ThskPalmDateTime badHour = expected;
  badHour[5] = 24;
  EXPECT_EQ(MessageOf([&] { PalmDateTimeToDateTime(badHour); }), "Invalid argument to time encode");
}

TEST(ReverseVal, TurnsTheLowBytesAround) {
  EXPECT_EQ(ReverseVal(2, 0x1234), 0x3412);
  // Bytes above the count are dropped: two bytes of 0xAABB1234 are 0x1234, turned to 0x3412.
  EXPECT_EQ(ReverseVal(2, 0xAABB1234), 0x3412);
  EXPECT_EQ(ReverseVal(4, 0x11223344), 0x44332211);
  EXPECT_EQ(ReverseVal(1, 0x1234), 0x34);
  EXPECT_EQ(ReverseVal(8, 0x0102030405060708), 0x0807060504030201);
  // The bytes of -2 are seven FF and a lowest FE, which becomes the highest after the turn.
  EXPECT_EQ(ReverseVal(8, -2), static_cast<std::int64_t>(0xFEFFFFFFFFFFFFFFull));
  // The count must lie between 1 and 8.
  for (int bad : {0, 9, -1}) {
    EXPECT_THROW(ReverseVal(bad, 1), EAssertionFailed) << bad;
  }
  std::string message = MessageOf([] { ReverseVal(0, 1); });
  // The text goes on with a line number, so the comparison stops in front of it.
  EXPECT_EQ(message.rfind("Illegal # Bytes for ReverseVal (hskPalmMisc.cpp, line ", 0), 0u)
      << message;
}

TEST(ModifiedMemoryStream, MarksEveryWriteButNotClearReadOrSeek) {
  ThskModifiedMemoryStream fresh;
  EXPECT_FALSE(fresh.Modified());
  fresh.Clear();
  fresh.Seek(0, TSeekOrigin::soEnd);
  char byte = 0;
  fresh.Read(&byte, 1);
  EXPECT_FALSE(fresh.Modified());

  // Runs each change on a fresh stream, so a mark cannot come from an earlier one.
  auto marks = [](auto&& change) {
    ThskModifiedMemoryStream stream;
    change(stream);
    return stream.Modified();
  };
  // Writing no bytes marks the stream too; the call counts, not the amount.
  EXPECT_TRUE(marks([](ThskModifiedMemoryStream& s) { s.Write("", 0); }));
  EXPECT_TRUE(marks([](ThskModifiedMemoryStream& s) { s.SetSize(0); }));
  EXPECT_TRUE(marks([](ThskModifiedMemoryStream& s) { s.SetCapacity(100); }));
  EXPECT_TRUE(marks([](ThskModifiedMemoryStream& s) {
    TMemoryStream empty;
    s.LoadFromStream(empty);
  }));
  // The base's operations that write work through Write or SetSize and mark it too.
  EXPECT_TRUE(marks([](ThskModifiedMemoryStream& s) {
    TMemoryStream source;
    source.WriteBuffer("ab", 2);
    s.CopyFrom(source, 0);
  }));

  ThskModifiedMemoryStream stream;
  stream.SetCapacity(100);
  EXPECT_EQ(stream.GetCapacity(), 100);
  stream.SetModified(false);
  // Clear leaves the mark unset even when there is capacity to give up, although SetCapacity
  // called directly sets it.
  stream.Clear();
  EXPECT_FALSE(stream.Modified());
}

TEST(DeleteTree, RemovesAFolderWithEverythingInIt) {
  namespace fs = std::filesystem;
  TempFolder folder;
  fs::path root = folder.Path();
  fs::create_directories(root / "a" / "b");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before
  // anything is deleted.
  std::ofstream(root / "a" / "b" / "file.txt") << "x";
  std::ofstream(root / "lone.txt") << "y";
  std::ofstream(root / "keep.txt") << "z";

  EXPECT_EQ(DeleteTree((root / "a").string()), 0);
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_EQ(DeleteTree((root / "lone.txt").string()), 0);
  EXPECT_FALSE(fs::exists(root / "lone.txt"));
  EXPECT_TRUE(fs::exists(root / "keep.txt"));

  EXPECT_NE(DeleteTree((root / "missing").string()), 0);
  // Names that are no single file: refused, and nothing goes.
  EXPECT_NE(DeleteTree((root / "*").string()), 0);
  EXPECT_NE(DeleteTree((root / "keep.tx?").string()), 0);
  // The length 10 keeps the zero byte inside the string. A name cut off there would be the root
  // folder itself.
  EXPECT_NE(DeleteTree(root.string() + std::string("\0/keep.txt", 10)), 0);
  EXPECT_NE(DeleteTree(""), 0);
  EXPECT_TRUE(fs::exists(root / "keep.txt"));
}
