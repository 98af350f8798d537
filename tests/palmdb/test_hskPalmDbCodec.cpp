/*
 * Checks how a table's field values become the bytes of a Palm record and how those bytes become
 * values again. TCodecTable opens the codec to the tests: Encode sets the values and builds the
 * record, Decode reads a record and returns the values, which also stay in the table. The field
 * list, the alignment and the options given to its constructor decide the layout. Texts of dates
 * and fractions depend on the global format settings, so tests that use them first create a
 * TFormatSettingsScope. Later tests cover the handlers that can take over a field, the size limit
 * and the setting of values.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "palmdb/hskPalmDb.h"
#include "tests/support/FormatSettingsScope.h"
#include "tests/support/MessageOf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A size left out is 0, which for ptString means a text of variable length ended by a zero byte; a
// positive size gives a field of exactly that many bytes.
struct TFieldSpec {
  ThskPalmFieldType type;
  std::int32_t size = 0;
};

// A remote table whose codec the tests drive directly. DbSaving lets values be set while the
// table is closed.
class TCodecTable : public ThskPalmRemoteTable {
 public:
  // DbSaving is switched on last, once the fields are defined, because switching it on empties the
  // values and SetFieldValue needs it while the table is closed.
  explicit TCodecTable(std::vector<TFieldSpec> fields, std::uint32_t alignment = 0,
                       ThskPalmRemoteTableOptions options = {})
      : ThskPalmRemoteTable(nullptr) {
    SetOptions(options);
    FieldDefs()->SetAlignment(alignment);
    FieldDefs()->BeginUpdate();
    for (const TFieldSpec& spec : fields) {
      ThskPalmFieldDef* def = FieldDefs()->Add();
      def->SetDataType(spec.type);
      def->SetSize(spec.size);
    }
    FieldDefs()->EndUpdate();
    SetDbSaving(true);
  }

  // Values go to the fields by position. Fields beyond the end of the list keep what they held
  // before.
  Bytes Encode(const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      SetFieldValue(static_cast<std::int32_t>(i), Variant(values[i]));
    }
    return LocalToRemoteRecord();
  }
  // When the decoding throws, nothing is returned, but Values() still shows the fields that were
  // read up to then.
  std::vector<std::string> Decode(const Bytes& record) {
    RemoteToLocalRecord(record.data(), static_cast<std::int32_t>(record.size()));
    return Values();
  }
  using ThskPalmRemoteTable::Values;
};

// Six texts of variable length.
std::vector<TFieldSpec> NewsFields() {
  return std::vector<TFieldSpec>(6, TFieldSpec{ptString, 0});
}

}  // namespace

TEST(RecordCodec, NewsRecordRoundTripsByteForByte) {
  TCodecTable table(NewsFields());
  const std::vector<std::string> values = {"1", "", "abc", "", "", "x"};
  // Each text is followed by one zero byte and an empty text is that byte alone: 2 + 1 + 4 + 1 + 1
  // + 2 = 11 bytes.
  const Bytes record = {0x31, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x78, 0x00};
  EXPECT_EQ(table.Encode(values), record);
  EXPECT_EQ(table.Decode(record), values);
  EXPECT_FALSE(table.RecordEmpty());

  // Code page 1252 bytes go through unchanged; bytes after the sixth text are ignored.
  Bytes accented = {'N', 0xED, 0, 0, 0, 0, 0, 0, 'j', 'u', 'n', 'k'};
  EXPECT_EQ(table.Decode(accented), (std::vector<std::string>{"Ní", "", "", "", "", ""}));
  EXPECT_EQ(table.Encode({"Ní", "", "", "", "", ""}), Bytes(accented.begin(), accented.end() - 4));
}

TEST(RecordCodec, ShortRecordsAndStrictFields) {
  TCodecTable table(NewsFields());
  // The record ends after the third text, so the fourth field starts at offset 6, exactly at the
  // end. StrictFields, on by default, makes that a failure.
  const Bytes three = {'a', 0, 'b', 0, 'c', 0};
  EXPECT_EQ(MessageOf([&] { table.Decode(three); }),
            "A mapped field went beyond the end of the physical record structure");
  // What was decoded before the failure stays.
  EXPECT_EQ(table.Values(), (std::vector<std::string>{"a", "b", "c", "", "", ""}));
  // A text whose zero byte is missing would run past the record.
  EXPECT_THROW(table.Decode({'a', 0, 'b'}), EPalmDBError);

  // Without StrictFields, fields that start at the end of the record are left empty. A text that
  // starts inside it and has no zero byte still fails.
  table.FieldDefs()->SetStrictFields(false);
  EXPECT_EQ(table.Decode(three), (std::vector<std::string>{"a", "b", "c", "", "", ""}));
  EXPECT_THROW(table.Decode({'a', 0, 'b'}), EPalmDBError);

  // A field of fixed size that starts inside the record but ends beyond it is refused whatever
  // StrictFields says.
  TCodecTable numbers(std::vector<TFieldSpec>{{ptByte}, {ptLong}});
  numbers.FieldDefs()->SetStrictFields(false);
  // The long would start at offset 1. With one byte in the record that is its end, and the value
  // stays empty; with three bytes only two of the four needed are there.
  EXPECT_EQ(numbers.Decode({7}), (std::vector<std::string>{"7", ""}));
  EXPECT_THROW(numbers.Decode({7, 0, 0}), EPalmDBError);
}

TEST(RecordCodec, AnEmptyRecordEmptiesEveryValueAndFiresNothing) {
  TCodecTable table(NewsFields());
  int calls = 0;
  table.OnReadField = [&](TObject*, const void*, std::int32_t, std::int32_t, std::uint32_t&,
                          std::string&) { ++calls; };
  // Fills the values first, so that the emptying can be seen. This call fires the handler, hence
  // the counter goes back to 0 after it.
  table.Decode({'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 'f', 0});
  calls = 0;
  EXPECT_EQ(table.Decode({}), std::vector<std::string>(6));
  EXPECT_TRUE(table.RecordEmpty());
  EXPECT_EQ(calls, 0);
}

TEST(RecordCodec, FixedSizeTexts) {
  TCodecTable table({{ptString, 4}});
  // A shorter text is filled up with zero bytes and a longer one is cut. A text that fills the
  // field has no zero byte after it, so the reader stops at the field's size or at the first zero,
  // whichever comes first.
  EXPECT_EQ(table.Encode({"ab"}), (Bytes{0x61, 0x62, 0, 0}));
  EXPECT_EQ(table.Encode({"abcdef"}), (Bytes{0x61, 0x62, 0x63, 0x64}));
  EXPECT_EQ(table.Decode({0x61, 0x62, 0x63, 0x64}), std::vector<std::string>{"abcd"});
  EXPECT_EQ(table.Decode({0x61, 0, 0x63, 0x64}), std::vector<std::string>{"a"});
  // A zero byte ends a text: the record cannot carry what follows it.
  TCodecTable variable(std::vector<TFieldSpec>{{ptString}, {ptByte}});
  EXPECT_EQ(variable.Encode({std::string("ab\0cd", 5), "1"}), (Bytes{0x61, 0x62, 0, 1}));
}

TEST(RecordCodec, Alignments) {
  // Dates are converted by the global format settings; the scope sets day/month/year with a
  // decimal comma for this test.
  TFormatSettingsScope brazilian;
  struct Case {
    const char* name;
    std::vector<TFieldSpec> fields;
    std::uint32_t alignment;
    ThskPalmRemoteTableOptions options;
    std::vector<std::string> values;
    Bytes record;
  };
  // With opNumAlign, numbers of more than one byte and dates start at even offsets. Alignment 4
  // moves fields to multiples of 4 and fills up the record's end, but a variable text is followed
  // by padding only with opStringsAlign, and not when another text comes next: "a" and "bc" take 5
  // bytes, the byte field starts at 8 and the record ends at 12. The date packs year minus 1904,
  // month and day as 7, 4 and 5 bits: 100 * 512 + 3 * 32 + 15 = 0xC86F.
  const std::vector<Case> cases = {
      {"byte, pad, word", {{ptByte}, {ptWord}}, 0, {opNumAlign}, {"1", "2"}, {1, 0, 0, 2}},
      {"two bytes, no pad", {{ptByte}, {ptByte}}, 0, {opNumAlign}, {"1", "2"}, {1, 2}},
      {"no number alignment", {{ptByte}, {ptWord}}, 0, {}, {"1", "2"}, {1, 0, 2}},
      {"lone byte, trailing pad", {{ptByte}}, 4, {}, {"9"}, {9, 0, 0, 0}},
      {"byte then long at 4", {{ptByte}, {ptLong}}, 4, {}, {"1", "2"}, {1, 0, 0, 0, 0, 0, 0, 2}},
      {"texts in a row, then aligned",
       {{ptString}, {ptString}, {ptByte}},
       4,
       {opStringsAlign},
       {"a", "bc", "7"},
       {'a', 0, 'b', 'c', 0, 0, 0, 0, 7, 0, 0, 0}},
      {"no pad after a variable text without opStringsAlign",
       {{ptString}, {ptByte}},
       4,
       {},
       {"a", "7"},
       {'a', 0, 7, 0}},
      {"date at an even offset",
       {{ptByte}, {ptDate}},
       0,
       {opNumAlign},
       {"1", "15/03/2004"},
       {1, 0, 0xC8, 0x6F}},
  };
  for (const Case& c : cases) {
    TCodecTable table(c.fields, c.alignment, c.options);
    EXPECT_EQ(table.Encode(c.values), c.record) << c.name;
    EXPECT_EQ(table.Decode(c.record), c.values) << c.name;
  }
}

TEST(RecordCodec, FixedTextBeforeAVariableOneIsPaddedOnlyWhenWritten) {
  TCodecTable table({{ptString, 3}, {ptString}}, 4, {opStringsAlign});
  const Bytes record = table.Encode({"abc", "de"});
  // The fixed text ends at 3 and one pad byte moves the next text to 4; that text ends at 7, and
  // one more pad byte makes 8.
  EXPECT_EQ(record, (Bytes{'a', 'b', 'c', 0, 'd', 'e', 0, 0}));
  // The reader does not skip the pad byte, so the next text reads from it.
  EXPECT_EQ(table.Decode(record), (std::vector<std::string>{"abc", ""}));
}

TEST(RecordCodec, ValuesOfEveryType) {
  TFormatSettingsScope brazilian;
  struct Case {
    TFieldSpec field;
    std::string text;  // as written
    Bytes bytes;
    std::string readBack;
  };
  // Numbers are stored with the high byte first. Those too large for a byte or word lose their
  // upper bits, so 256 writes 0 and -1 in a word reads back as 65535; "$" marks hexadecimal. A
  // time keeps hour and minute only, and an empty one is stored as FF FF, which reads back as
  // empty, while an empty date reads back as day zero, 30/12/1899. A date with time begins with
  // second, minute, hour, day, month and year in two bytes each, so 07 D4 is 2004.
  const std::vector<Case> cases = {
      {{ptByte}, "200", {200}, "200"},
      {{ptByte}, "256", {0}, "0"},
      {{ptByte}, "", {0}, "0"},
      {{ptWord}, "-1", {0xFF, 0xFF}, "65535"},
      {{ptWord}, "$1234", {0x12, 0x34}, "4660"},
      {{ptLong}, "-2", {0xFF, 0xFF, 0xFF, 0xFE}, "-2"},
      {{ptLong}, "", {0, 0, 0, 0}, "0"},
      {{ptInt64}, "-9223372036854775808", {0x80, 0, 0, 0, 0, 0, 0, 0}, "-9223372036854775808"},
      {{ptInt64}, "", Bytes(8, 0), "0"},
      {{ptSingle}, "1,5", {0x3F, 0xC0, 0, 0}, "1,5"},
      {{ptSingle}, "0,1", {0x3D, 0xCC, 0xCC, 0xCD}, "0,100000001490116"},
      {{ptSingle}, "", {0, 0, 0, 0}, "0"},
      // The text of the largest single lies a little beyond it and still writes it.
      {{ptSingle}, "3,40282346638529E38", {0x7F, 0x7F, 0xFF, 0xFF}, "3,40282346638529E38"},
      {{ptSingle}, "-3,40282346638529E38", {0xFF, 0x7F, 0xFF, 0xFF}, "-3,40282346638529E38"},
      {{ptSingle}, "3,5E38", {0x7F, 0x80, 0, 0}, "INF"},
      {{ptDouble}, "-2,5", {0xC0, 0x04, 0, 0, 0, 0, 0, 0}, "-2,5"},
      {{ptDate}, "15/03/2004", {0xC8, 0x6F}, "15/03/2004"},
      {{ptDate}, "", {0, 0}, "30/12/1899"},
      {{ptTime}, "13:45:30", {0x0D, 0x2D}, "13:45:00"},
      {{ptTime}, "", {0xFF, 0xFF}, ""},
      {{ptDateTime},
       "15/03/2004 13:45:30",
       {0, 0x1E, 0, 0x2D, 0, 0x0D, 0, 0x0F, 0, 0x03, 0x07, 0xD4, 0, 0x01},
       "15/03/2004 13:45:30"},
      {{ptDateTime}, "", Bytes(14, 0), "30/12/1899"},
      // A time on the first day of the calendar.
      {{ptDateTime},
       "01/01/0001 00:00:30",
       {0, 0x1E, 0, 0, 0, 0, 0, 0x01, 0, 0x01, 0, 0x01, 0, 0x01},
       "01/01/0001 00:00:30"},
      {{ptDateTime},
       "15/03/2004",
       {0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0x03, 0x07, 0xD4, 0, 0x01},
       "15/03/2004"},
      {{ptCustom, 4}, std::string("a\0b", 3), {'a', 0, 'b', 0}, std::string("a\0b\0", 4)},
      {{ptCustom, 2}, "abc", {'a', 'b'}, "ab"},
  };
  for (const Case& c : cases) {
    TCodecTable table({c.field});
    EXPECT_EQ(table.Encode({c.text}), c.bytes) << c.text;
    // Decodes the expected bytes and not the encoder's result, so a mistake made alike in both
    // directions would still show.
    EXPECT_EQ(table.Decode(c.bytes), std::vector<std::string>{c.readBack}) << c.text;
  }
}

TEST(RecordCodec, CustomFieldOfSizeZeroTakesNoBytes) {
  TCodecTable table({{ptCustom, 0}, {ptByte}});
  // The value of the custom field is dropped and the byte field starts at offset 0.
  EXPECT_EQ(table.Encode({"ignored", "5"}), Bytes{5});
  EXPECT_EQ(table.Decode({5}), (std::vector<std::string>{"", "5"}));
  // As the last field it stands after the record's last byte, and the record reads back also
  // with StrictFields; a field after it that takes bytes still finds the record short.
  TCodecTable last({{ptByte}, {ptCustom, 0}, {ptCustom, 0}}, 4);
  EXPECT_EQ(last.Encode({"5", "x", "y"}), (Bytes{5, 0, 0, 0}));
  EXPECT_EQ(last.Decode({5, 0, 0, 0}), (std::vector<std::string>{"5", "", ""}));
  // After the byte, both custom fields start at offset 1, the end of the record. They need no
  // bytes there, so this is not a short record.
  EXPECT_EQ(last.Decode({5}), (std::vector<std::string>{"5", "", ""}));
  TCodecTable then({{ptByte}, {ptCustom, 0}, {ptByte}});
  // The last field starts at offset 1 too, but it needs a byte.
  EXPECT_THROW(then.Decode({5}), EPalmDBError);
}

TEST(RecordCodec, RecordWhoseFieldsTakeNoBytes) {
  // The record is empty: nothing is copied into it, and it reads back as an empty record.
  for (const auto& fields : {std::vector<TFieldSpec>{{ptCustom, 0}},
                             std::vector<TFieldSpec>{{ptCustom, 0}, {ptCustom, -3}}}) {
    // A negative size counts as no bytes, like 0.
    TCodecTable table(fields);
    EXPECT_EQ(table.Encode(std::vector<std::string>(fields.size(), "abc")), Bytes{});
    EXPECT_EQ(table.Decode({}), std::vector<std::string>(fields.size()));
    EXPECT_TRUE(table.RecordEmpty());
  }
}

TEST(RecordCodec, ConversionErrorsNameTheText) {
  TFormatSettingsScope brazilian;
  struct Case {
    TFieldSpec field;
    std::string text;
    std::string message;
  };
  // An empty text would encode as a zero value, but a blank is an error. The two fractions fail
  // for different reasons: an integer takes no fraction at all, and the decimal separator set here
  // is the comma.
  for (const Case& c : std::vector<Case>{
           {{ptLong}, "abc", "'abc' is not a valid integer value"},
           {{ptByte}, " ", "' ' is not a valid integer value"},
           {{ptInt64}, "1.0", "'1.0' is not a valid integer value"},
           {{ptDouble}, "1.5", "'1.5' is not a valid floating point value"},
           {{ptDate}, "2004-03-15", "'2004-03-15' is not a valid date"},
           {{ptTime}, "25:00", "'25:00' is not a valid time"},
           {{ptDateTime}, "x", "'x' is not a valid date and time"},
       }) {
    TCodecTable table({c.field});
    EXPECT_EQ(MessageOf([&] { table.Encode({c.text}); }), c.message);
  }
  // In FF FF the month bits give 15, which no date has. In the second record the zero date is
  // valid, so the failure comes from the time, whose hour byte is 255.
  TCodecTable dates(std::vector<TFieldSpec>{{ptDate}, {ptTime}});
  EXPECT_EQ(MessageOf([&] {
              dates.Decode({0xFF, 0xFF, 0, 0});
            }),
            "Invalid argument to date encode");
  EXPECT_EQ(MessageOf([&] { dates.Decode({0, 0, 0xFF, 0}); }), "Invalid argument to time encode");
}

TEST(RecordCodec, ReadFieldHandlerTakesOverFields) {
  TCodecTable table({{ptLong}, {ptByte}}, 4);
  std::vector<std::int32_t> seen;
  // A handler that returns has dealt with the field: its data becomes the value and pos is where
  // the next field starts. Throwing EAbort hands the field back to the codec.
  table.OnReadField = [&](TObject* sender, const void* pData, std::int32_t size, std::int32_t index,
                          std::uint32_t& pos, std::string& data) {
    EXPECT_EQ(sender, &table);
    EXPECT_EQ(size, 5);
    seen.push_back(index);
    if (index == 0) {
      // Three bytes of its own, no alignment after them.
      const auto* bytes = static_cast<const std::uint8_t*>(pData);
      data = std::string(reinterpret_cast<const char*>(bytes + pos), 3);
      // pos is now 3. Aligning to 4 would skip the byte 1, and the second call, which adds one
      // itself, would then end up past the 2.
      pos += 3;
      return;
    }
    pos += 1;  // moved, then handed back: the codec decodes from there
    throw EAbort("");
  };
  EXPECT_EQ(table.Decode({'x', 'y', 'z', 1, 2}), (std::vector<std::string>{"xyz", "2"}));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1}));

  // Any exception other than EAbort reaches the caller of the decoding unchanged.
  table.OnReadField = [](TObject*, const void*, std::int32_t, std::int32_t, std::uint32_t&,
                         std::string&) { throw EConvertError("handler failed"); };
  EXPECT_EQ(MessageOf([&] { table.Decode({1, 2, 3, 4, 5}); }), "handler failed");
}

TEST(RecordCodec, WriteFieldHandlerAnswersTheBytes) {
  TCodecTable table({{ptLong}, {ptByte}, {ptString}}, 4);
  std::vector<std::int32_t> calls;
  // The handler answers with an array of bytes, which is written as it is. Of 300 the low byte
  // 0x2C is kept, an array from 0 to -1 has no elements and writes nothing, and EAbort lets the
  // codec encode the field.
  table.OnWriteField = [&](TObject* sender, std::int32_t index, Variant& data) {
    EXPECT_EQ(sender, &table);
    calls.push_back(index);
    if (index == 0) data = VarArrayOf({1, 2, 300});
    if (index == 1) data = VarArrayCreate(0, -1);
    if (index == 2) throw EAbort("");
  };
  // No alignment after the handler's fields; the text, handed back, encodes itself.
  EXPECT_EQ(table.Encode({"", "", "ab"}), (Bytes{1, 2, 0x2C, 'a', 'b', 0}));
  EXPECT_EQ(calls, (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2}));  // size pass, fill pass

  // An answer that is not an array is refused.
  table.OnWriteField = [](TObject*, std::int32_t, Variant& data) { data = 5; };
  EXPECT_THROW(table.Encode({"", "", ""}), EVariantError);

  // Answers that grow between the two passes go beyond the record.
  int pass = 0;
  // Field 0 comes first in each pass, so counting it counts the passes. The first pass finds 3 * 1
  // = 3 bytes; the second offers two bytes per field and runs out of room at the second field.
  table.OnWriteField = [&](TObject*, std::int32_t index, Variant& data) {
    if (index == 0) ++pass;
    data = pass == 1 ? VarArrayOf({1}) : VarArrayOf({1, 2});
  };
  try {
    table.Encode({"", "", ""});
    FAIL();
  } catch (const Exception& e) {
    // The catch also takes derived classes, so the exact type is compared to make sure it is the
    // base class itself.
    EXPECT_EQ(typeid(e), typeid(Exception));
    EXPECT_EQ(e.Message(), "LocalToRemoteRecord: Record went beyond it's limits");
  }
}

TEST(RecordCodec, RecordsBeyondTheSyncManagersSizeAreRefused) {
  TCodecTable table(std::vector<TFieldSpec>{{ptString}});
  // 65534 letters and the zero byte make 65535, the largest size allowed. One more letter makes
  // 65536 and fails.
  EXPECT_EQ(table.Encode({std::string(65534, 'a')}).size(), 65535u);
  EXPECT_EQ(MessageOf([&] { table.Encode({std::string(65535, 'a')}); }),
            "LocalToRemoteRecord: Record went beyond it's limits");
  // Bytes a handler answers count as well.
  table.OnWriteField = [](TObject*, std::int32_t, Variant& data) {
    // Both bounds are part of the array, so it has 65536 elements.
    data = VarArrayCreate(0, 65535);
  };
  EXPECT_EQ(MessageOf([&] { table.Encode({""}); }),
            "LocalToRemoteRecord: Record went beyond it's limits");
}

TEST(RecordCodec, EmptySafeConversions) {
  TFormatSettingsScope brazilian;
  // Only the empty text gives zero. A blank is still converted and fails, as the last three checks
  // show.
  EXPECT_EQ(StrToIntOrZero(""), 0);
  EXPECT_EQ(StrToIntOrZero("-7"), -7);
  EXPECT_EQ(StrToInt64OrZero(""), 0);
  // This is 2 to the power of 32, which no longer fits in 32 bits.
  EXPECT_EQ(StrToInt64OrZero("$100000000"), 0x100000000);
  EXPECT_EQ(StrToFloatOrZero(""), 0.0);
  EXPECT_EQ(StrToFloatOrZero("0,5"), 0.5);
  EXPECT_EQ(StrToDateOrZero(""), 0.0);
  // Day zero is 30/12/1899, so the next day is 1.0, and noon adds a half.
  EXPECT_EQ(StrToDateOrZero("31/12/1899"), 1.0);
  EXPECT_EQ(StrToDateTimeOrZero(""), 0.0);
  EXPECT_EQ(StrToDateTimeOrZero("31/12/1899 12:00"), 1.5);
  EXPECT_THROW(StrToIntOrZero(" "), EConvertError);
  EXPECT_THROW(StrToFloatOrZero(" "), EConvertError);
  EXPECT_THROW(StrToDateOrZero(" "), EConvertError);
}

TEST(FieldValues, SettingValuesOnAClosedTable) {
  TFormatSettingsScope brazilian;
  TCodecTable table({{ptCustom, 3}, {ptString}});
  // An array is stored as one byte per element, with the low byte of 300, also when the field is a
  // text.
  table.SetFieldValue(0, VarArrayOf({1, 2, 300}));
  EXPECT_EQ(table.Values()[0], std::string("\x01\x02\x2C"));
  // The bounds are 5 and 6, so the elements must be read from the lower bound on and not from 0.
  // The number 65 and the text "66" both become bytes, giving "AB".
  Variant shifted = VarArrayCreate(5, 6);
  shifted.SetElement(5, 65);
  shifted.SetElement(6, "66");
  table.SetFieldValue(1, shifted);
  EXPECT_EQ(table.Values()[1], "AB");
  table.SetFieldValue(1, Variant(2.5));
  EXPECT_EQ(table.Values()[1], "2,5");
  // A variant that holds nothing empties the field, whereas Null is refused below.
  table.SetFieldValue(1, Variant());
  EXPECT_EQ(table.Values()[1], "");
  EXPECT_THROW(table.SetFieldValue(1, Null()), EVariantTypeCastError);
  EXPECT_EQ(MessageOf([&] { table.SetFieldValue(2, Variant("x")); }),
            "List index out of bounds (2)");

  table.SetFieldValue(1, Variant("kept"));
  table.SetDbSaving(true);  // each time it empties the values
  EXPECT_EQ(table.Values(), std::vector<std::string>(2));

  // DbSaving is still on, so the refusal can only come from ReadOnly. It is cleared again before
  // the next check for the same reason.
  table.SetReadOnly(true);
  EXPECT_EQ(MessageOf([&] { table.SetFieldValue(1, Variant("x")); }), "The database is read only");
  table.SetReadOnly(false);
  // Without DbSaving a closed table refuses both setting and reading a value.
  table.SetDbSaving(false);
  EXPECT_EQ(MessageOf([&] { table.SetFieldValue(1, Variant("x")); }),
            "The operation requires the table to be open");
  EXPECT_EQ(MessageOf([&] { table.GetFieldValue(1); }),
            "The operation requires the table to be open");
}
