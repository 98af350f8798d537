// The record codec with a field layout and a record from the fuzz input. Its first bytes give
// the layout (field count, each field's type and size, the alignment, the options and
// StrictFields) and the locale's settings of the texts, the rest is the record. A record that
// decodes must encode again, and decoding that gives the same fields; the bytes are then stable.
// Decoding and encoding never fail but with the errors of their Part's rules.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "palmdb/hskPalmDb.h"
#include "rtl/SysUtils.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A remote table whose codec the harness drives directly; values may be set while it is closed.
class CodecTable : public ThskPalmRemoteTable {
 public:
  CodecTable() : ThskPalmRemoteTable(nullptr) {}

  std::vector<std::string> Decode(const std::uint8_t* record, std::size_t size) {
    RemoteToLocalRecord(record, static_cast<std::int32_t>(size));
    return Values();
  }
  Bytes Encode(const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      SetFieldValue(static_cast<std::int32_t>(i), Variant(values[i]));
    }
    return LocalToRemoteRecord();
  }
};

// Reads the layout's bytes; a missing byte reads as 0.
class LayoutReader {
 public:
  LayoutReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return used_ < size_ ? data_[used_++] : 0; }
  std::size_t Used() const { return used_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

struct Field {
  ThskPalmFieldType type;
  std::int32_t size;
};

// Whether the layout reads a record as it writes it. With an alignment, a text of fixed size is
// followed by pad bytes when written, also where the reader skips none (when the option to
// align texts is off or the next field is a text as well).
bool ReadsAsWritten(const std::vector<Field>& fields, std::uint32_t alignment, bool stringsAlign) {
  if (alignment == 0) return true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    bool nextIsText = i + 1 < fields.size() && fields[i + 1].type == ptString;
    if (fields[i].type == ptString && fields[i].size > 0 && (!stringsAlign || nextIsText)) {
      return false;
    }
  }
  return true;
}

// Settings of the texts of numbers, dates and times under which every value has a text that
// reads back as it: four-digit years, the day's half with a 12-hour clock.
TFormatSettings Settings(char decimal, char dateSeparator, const char* date, const char* time) {
  TFormatSettings settings;
  settings.DecimalSeparator = decimal;
  settings.DateSeparator = dateSeparator;
  settings.ShortDateFormat = date;
  settings.LongTimeFormat = time;
  return settings;
}

const TFormatSettings kSettings[] = {
    Settings(',', '/', "dd/mm/yyyy", "hh:nn:ss"),
    Settings('.', '/', "m/d/yyyy", "h:nn:ss AMPM"),
    Settings('.', '-', "yyyy-mm-dd", "hh:nn:ss"),
};

// A value that the encoder refuses by its rules although the decoder gives it: a number that is
// not finite has a text, but no text converts back to it; and the text of 15 digits of the
// largest doubles names a number a little beyond them, which no double holds.
bool IsUnwritableNumber(const Field& field, const std::string& text) {
  if (field.type != ptSingle && field.type != ptDouble) return false;
  if (text == "NAN" || text == "INF" || text == "-INF") return true;
  const double largest = std::numeric_limits<double>::max();
  return field.type == ptDouble && (text == FloatToStr(largest) || text == FloatToStr(-largest));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LayoutReader layout(data, size);
  std::vector<Field> fields(1 + layout.Next() % 8);
  for (Field& field : fields) {
    field.type = static_cast<ThskPalmFieldType>(layout.Next() % 11);
    std::uint8_t sizeByte = layout.Next();
    // Mostly small sizes, now and then a negative one.
    field.size = sizeByte >= 0xF0 ? -1 : sizeByte % 9;
  }
  static constexpr std::uint32_t kAlignments[] = {0, 0, 0, 1, 2, 3, 4, 8};
  const std::uint32_t alignment = kAlignments[layout.Next() % 8];
  const std::uint8_t flags = layout.Next();
  const bool numAlign = (flags & 1) != 0;
  const bool stringsAlign = (flags & 2) != 0;
  const bool strict = (flags & 4) != 0;
  FormatSettings = kSettings[layout.Next() % std::size(kSettings)];

  CodecTable table;
  ThskPalmRemoteTableOptions options;
  if (numAlign) options.Include(opNumAlign);
  if (stringsAlign) options.Include(opStringsAlign);
  table.SetOptions(options);
  table.FieldDefs()->SetAlignment(alignment);
  table.FieldDefs()->SetStrictFields(strict);
  table.FieldDefs()->BeginUpdate();
  for (const Field& field : fields) {
    ThskPalmFieldDef* def = table.FieldDefs()->Add();
    def->SetDataType(field.type);
    def->SetSize(field.size);
  }
  table.FieldDefs()->EndUpdate();
  table.SetDbSaving(true);

  // The record is the rest of the input, in a buffer of its own size, so that a read past it
  // is caught.
  const Bytes record(data + layout.Used(), data + size);
  std::vector<std::string> first;
  try {
    first = table.Decode(record.data(), record.size());
  } catch (const EPalmDBError&) {
    return 0;  // a record too short for its fields
  } catch (const EConvertError&) {
    return 0;  // an impossible date or time
  }

  Bytes written;
  try {
    written = table.Encode(first);
  } catch (const EConvertError&) {
    bool refused = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      refused = refused || IsUnwritableNumber(fields[i], first[i]);
    }
    FuzzCheck(refused, "a decoded record cannot be encoded");
    return 0;
  }

  if (!ReadsAsWritten(fields, alignment, stringsAlign)) {
    // The fields after a padded text read shifted; reading must still stay inside the record.
    try {
      table.Decode(written.data(), written.size());
    } catch (const Exception&) {
    }
    return 0;
  }
  const std::vector<std::string> second = table.Decode(written.data(), written.size());
  // An empty record, and without StrictFields a short one, leaves fields empty, which are then
  // written with their types' empty values: the texts settle after one pass, the bytes at once.
  if (strict && !record.empty()) {
    FuzzCheck(second == first, "decoding the encoded record gives other fields");
  }
  FuzzCheck(table.Encode(second) == written, "encoding the decoded fields gives other bytes");
  return 0;
}
