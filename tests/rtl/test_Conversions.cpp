/*
 * Checks conversions between text and integers, floating-point numbers, dates and times, and
 * between date values and their calendar and clock parts. A date and time share one number: the
 * whole part counts days from 30 December 1899 and the fraction is the part of the day gone by.
 * The text functions for floats, dates and times follow the global FormatSettings, which the
 * fixture sets and single tests then alter. Bad text is tried through the Try functions, which
 * return false, and through the throwing ones, whose message quotes the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "rtl/SysUtils.h"
#include "tests/support/FormatSettingsScope.h"
#include "tests/support/MessageOf.h"

namespace {

// Every case runs with the settings of Brazilian Portuguese and gives back those it found.
class Conversions : public ::testing::Test {
 protected:
  // Google Test builds a new fixture for each test, so a body may change FormatSettings without
  // affecting the next one.
  TFormatSettingsScope brazilian_;
};

}  // namespace

TEST_F(Conversions, Int64TextsTakeTheFullRange) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64(" -9223372036854775808"), INT64_MIN);
  // Sixteen hexadecimal digits fill all 64 bits, so the top bit makes the value negative; a
  // seventeenth is refused below.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("0x100000000"), 0x100000000);
  std::int64_t value = 7;
  for (const char* bad : {"", "9223372036854775808", "$10000000000000000", "1.5", " "}) {
    EXPECT_FALSE(TryStrToInt64(bad, value)) << bad;
  }
  // A failed Try call leaves the caller's variable as it was.
  EXPECT_EQ(value, 7);
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt64("x"); }), "'x' is not a valid integer value");
}

TEST_F(Conversions, FloatToStrGeneralFormat) {
  struct Case {
    double value;
    const char* text;
  };
  // Pins down 15 significant digits and the switch to exponents: 123456789012345 has 15 digits and
  // stays plain, while 1E15 needs 16. At the small end 0,0001 is still plain and 0,00001 becomes
  // 1E-5, with neither a plus sign nor padding in the exponent.
  for (const Case& c :
       {Case{0, "0"}, Case{1.5, "1,5"}, Case{-2, "-2"}, Case{100, "100"}, Case{0.1, "0,1"},
        Case{1.0 / 3, "0,333333333333333"}, Case{static_cast<double>(0.1f), "0,100000001490116"},
        Case{123456789012345.0, "123456789012345"}, Case{1e15, "1E15"}, Case{1.5e20, "1,5E20"},
        Case{0.0001, "0,0001"}, Case{0.00001, "1E-5"}, Case{-1.25e-7, "-1,25E-7"}}) {
    EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  }
  FormatSettings.DecimalSeparator = '.';
  EXPECT_EQ(FloatToStr(2.75), "2.75");
}

TEST_F(Conversions, StrToFloatUsesTheDecimalSeparator) {
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_EQ(StrToFloat(" -2,5E3 "), -2500);
  EXPECT_EQ(StrToFloat("+3"), 3);
  EXPECT_EQ(StrToFloat(",5"), 0.5);
  double value = 9;
  // With a comma as separator the point is an error, not a thousands mark. "e3" lacks digits
  // before the exponent, "1e" lacks them after it, and "1e400" is too large for a double.
  for (const char* bad : {"", " ", "1.5", "1,5,0", "e3", "1e", "1e400", "abc", "1 2"}) {
    EXPECT_FALSE(TryStrToFloat(bad, value)) << bad;
  }
  EXPECT_EQ(value, 9);
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToFloat("1.5"); }),
            "'1.5' is not a valid floating point value");
  FormatSettings.DecimalSeparator = '.';
  EXPECT_EQ(StrToFloat("1.5"), 1.5);
}

TEST_F(Conversions, EncodeDateCountsDaysFrom30December1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
  EXPECT_EQ(EncodeDate(2004, 3, 15), 38061);
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  // 1900 is divisible by 100 but not by 400, so it has no 29 February. The last two cases fall
  // just outside the years 1 to 9999.
  for (auto [y, m, d] : {std::tuple{1900, 2, 29}, std::tuple{2004, 2, 30}, std::tuple{2004, 0, 1},
                         std::tuple{2004, 13, 1}, std::tuple{2004, 1, 0}, std::tuple{0, 1, 1},
                         std::tuple{10000, 1, 1}}) {
    EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeDate(y, m, d); }),
              "Invalid argument to date encode");
  }
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(MessageOf<EConvertError>([] { EncodeTime(24, 0, 0, 0); }),
            "Invalid argument to time encode");
  EXPECT_EQ(MessageOf<EConvertError>([] { EncodeTime(0, 60, 0, 0); }),
            "Invalid argument to time encode");
  EXPECT_EQ(MessageOf<EConvertError>([] { EncodeTime(0, 0, 60, 0); }),
            "Invalid argument to time encode");
}

TEST_F(Conversions, DecodeRoundTripsAndWeekdays) {
  // Takes both ends of the range, the days around zero, and 59 to 61, which are 27 February, 28
  // February and 1 March 1900. Counting a leap day in 1900 would shift the last of these.
  for (int serial : {-693593, -1, 0, 1, 59, 60, 61, 36585, 38061, 2958465}) {
    int y = 0, m = 0, d = 0;
    DecodeDate(serial, y, m, d);
    EXPECT_EQ(EncodeDate(y, m, d), serial) << serial;
  }
  int y = 0, m = 0, d = 0;
  DecodeDate(38061.75, y, m, d);
  EXPECT_EQ(std::tuple(y, m, d), std::tuple(2004, 3, 15));
  // A negative value: the whole part is the day, the fraction taken positive the time.
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  // Day -1 is 29 December 1899, and 0.25 of a day is 6 hours.
  EXPECT_EQ(std::tuple(y, m, d, h), std::tuple(1899, 12, 29, 6));
  DecodeTime(EncodeTime(13, 45, 30, 999), h, n, s, ms);
  EXPECT_EQ(std::tuple(h, n, s, ms), std::tuple(13, 45, 30, 999));
  // Just short of midnight rounds into the next day, never to hour 24.
  DecodeDate(38061.9999999999, y, m, d);
  // The value is about 9 microseconds short of midnight, less than the millisecond kept. Both
  // functions have to round alike, or the date would stay on the 15th with a time of 0:00.
  DecodeTime(38061.9999999999, h, n, s, ms);
  EXPECT_EQ(std::tuple(d, h, n, s, ms), std::tuple(16, 0, 0, 0, 0));
  // A time on the first day of the calendar, which lies below the day's whole value.
  DecodeDate(EncodeDate(1, 1, 1) - EncodeTime(0, 0, 30, 0), y, m, d);
  DecodeTime(EncodeDate(1, 1, 1) - EncodeTime(0, 0, 30, 0), h, n, s, ms);
  EXPECT_EQ(std::tuple(y, m, d, h, n, s), std::tuple(1, 1, 1, 0, 0, 30));
  // Values outside the calendar give zeros instead of an exception. -693593.9999999999 is less
  // than a millisecond from -693594 and is refused like it.
  for (double bad : {double{NAN}, double{INFINITY}, 1e300, -693594.0, -693593.9999999999,
                     2958465.9999999999, 2958466.0}) {
    DecodeDate(bad, y, m, d);
    EXPECT_EQ(std::tuple(y, m, d), std::tuple(0, 0, 0)) << bad;
    EXPECT_EQ(DayOfWeek(bad), 0);
  }
  EXPECT_EQ(DayOfWeek(0), 7);                        // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2004, 3, 15)), 2);  // Monday
  // The fraction does not count towards the weekday: 0.9 into a Sunday is still 1.
  EXPECT_EQ(DayOfWeek(EncodeDate(2004, 3, 14) + 0.9), 1);
}

TEST_F(Conversions, DateAndTimeTexts) {
  TDateTime value = EncodeDate(2004, 3, 5) + EncodeTime(9, 5, 7, 0);
  EXPECT_EQ(DateToStr(value), "05/03/2004");
  EXPECT_EQ(TimeToStr(value), "09:05:07");
  EXPECT_EQ(DateTimeToStr(value), "05/03/2004 09:05:07");
  // A time of exactly midnight is left out of the text.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2004, 3, 5)), "05/03/2004");
  EXPECT_EQ(DateTimeToStr(0), "30/12/1899");
  FormatSettings.ShortDateFormat = "m/d/yy";
  FormatSettings.DateSeparator = '-';
  // After an hour, mm means minutes, so the text below has 05 and not the month. The slash and
  // colon in a pattern stand for the separators set here, and quoted parts are copied as they are.
  FormatSettings.LongTimeFormat = "h:mm 'h' ss\"s\"";
  FormatSettings.TimeSeparator = '.';
  EXPECT_EQ(DateTimeToStr(value), "3-5-04 9.05 h 07s");
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  EXPECT_EQ(DateToStr(value), "2004-03-05");
}

TEST_F(Conversions, ReadingDatesAndTimes) {
  TDateTime march5 = EncodeDate(2004, 3, 5);
  EXPECT_EQ(StrToDate("05/03/2004"), march5);
  EXPECT_EQ(StrToDate(" 5/3/2004 "), march5);
  EXPECT_EQ(StrToDate("5/3/04"), march5);
  EXPECT_EQ(StrToDate("1/1/50"), EncodeDate(1950, 1, 1));
  // Two-digit years get a century, 04 becoming 2004 and 50 becoming 1950, but four digits are
  // taken literally, so 0049 is the year 49.
  EXPECT_EQ(StrToDate("1/1/0049"), EncodeDate(49, 1, 1));
  EXPECT_EQ(StrToTime("13:45"), EncodeTime(13, 45, 0, 0));
  EXPECT_EQ(StrToTime("13:45:30"), EncodeTime(13, 45, 30, 0));
  EXPECT_EQ(StrToDateTime("05/03/2004 13:45:30"), march5 + EncodeTime(13, 45, 30, 0));
  EXPECT_EQ(StrToDateTime("05/03/2004"), march5);
  EXPECT_EQ(StrToDateTime("10:00:00"), EncodeTime(10, 0, 0, 0));
  // Before day zero the time is subtracted: -1 for the day, then 0.25 for six hours, gives -1.25.
  // Adding it would give -0.75, which decodes to another day.
  EXPECT_EQ(StrToDateTime("29/12/1899 06:00:00"), -1.25);

  for (const char* bad : {"", "  ", "30/02/2004", "05/03", "05-03-2004", "05/03/2004 x", "a"}) {
    TDateTime value = 1;
    EXPECT_FALSE(TryStrToDate(bad, value)) << bad;
    EXPECT_EQ(value, 1);
  }
  // A lone hour is not enough, and with a marker the hour has to be from 1 to 12, which rules out
  // "13:00 PM" and "0:30 AM".
  for (const char* bad :
       {"", "13", "24:00", "12:60", "12:00:60", "13:00 PM", "0:30 AM", "1/1/2004"}) {
    TDateTime value = 1;
    EXPECT_FALSE(TryStrToTime(bad, value)) << bad;
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToDate("x"); }), "'x' is not a valid date");
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToTime("25:00"); }), "'25:00' is not a valid time");
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToDateTime("05/03/2004 25:00"); }),
            "'05/03/2004 25:00' is not a valid date and time");

  // The order of day, month and year in the text comes from this pattern, so "03/05/2004" is now 5
  // March.
  FormatSettings.ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(StrToDate("03/05/2004"), march5);
  FormatSettings.ShortDateFormat = "yyyy/mm/dd";
  EXPECT_EQ(StrToDate("2004/03/05"), march5);
}

TEST_F(Conversions, TwelveHourClock) {
  FormatSettings.LongTimeFormat = "h:nn:ss AMPM";
  FormatSettings.TimeAMString = "a.m.";
  FormatSettings.TimePMString = "p.m.";
  struct Case {
    int hour, minute;
    const char* text;
  };
  // Hour 0 is written as 12 a.m. and hour 12 as 12 p.m.; from 13 on, 12 is subtracted, so 13:45
  // gives 1:45 p.m.
  for (const Case& c :
       {Case{0, 5, "12:05:00 a.m."}, Case{9, 30, "9:30:00 a.m."}, Case{12, 0, "12:00:00 p.m."},
        Case{13, 45, "1:45:00 p.m."}, Case{23, 59, "11:59:00 p.m."}}) {
    TDateTime value = EncodeTime(c.hour, c.minute, 0, 0);
    EXPECT_EQ(TimeToStr(value), c.text);
    EXPECT_EQ(StrToTime(c.text), value) << c.text;
  }
  // The marker may stand before the time, and "AM" and "PM" are understood in any letter case.
  EXPECT_EQ(StrToTime("P.M. 1:45"), EncodeTime(13, 45, 0, 0));
  EXPECT_EQ(StrToTime("12:30 am"), EncodeTime(0, 30, 0, 0));
  EXPECT_EQ(StrToDateTime("05/03/2004 1:45 pm"), EncodeDate(2004, 3, 5) + EncodeTime(13, 45, 0, 0));
  // Quoted, the letters are text.
  FormatSettings.LongTimeFormat = "hh:nn 'ampm'";
  // The hour stays 13 because a quoted marker does not switch to the twelve-hour clock.
  EXPECT_EQ(TimeToStr(EncodeTime(13, 45, 0, 0)), "13:45 ampm");
}

TEST_F(Conversions, TextsRoundTripUnderOtherSettings) {
  FormatSettings.ShortDateFormat = "m/d/yyyy";
  FormatSettings.LongTimeFormat = "h:nn:ss";
  // Whole seconds only, as the pattern writes nothing finer and the values have to come back
  // exactly. The last one lies before day zero, so its time is subtracted.
  for (TDateTime value : {0.0, 38061.0, EncodeDate(2031, 12, 31) + EncodeTime(23, 59, 59, 0),
                          EncodeDate(1, 1, 2) - EncodeTime(1, 2, 3, 0)}) {
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value) << DateTimeToStr(value);
  }
}
