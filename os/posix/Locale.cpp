#include "os/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Upper case of a code page 1252 character: ASCII letters, the accented letters from 0xE0 to
// 0xFE but the division sign, and the four letters of the 0x80 row that have a capital.
unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:  // š
      return 0x8A;
    case 0x9C:  // œ
      return 0x8C;
    case 0x9E:  // ž
      return 0x8E;
    case 0xFF:  // ÿ
      return 0x9F;
    default:
      return c;
  }
}

bool IsPlainAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) return false;
  }
  return true;
}

// The categories of the locale that the environment names, or null when it names one that this
// system does not have (the settings then stay as they are).
class TLocale {
 public:
  explicit TLocale(int mask) : locale_(newlocale(mask, "", static_cast<locale_t>(nullptr))) {}
  ~TLocale() {
    if (locale_ != nullptr) freelocale(locale_);
  }
  TLocale(const TLocale&) = delete;
  TLocale& operator=(const TLocale&) = delete;

  bool Available() const noexcept { return locale_ != nullptr; }
  // An item of the locale, empty when it is not plain ASCII.
  std::string Item(nl_item item) const {
    const char* text = nl_langinfo_l(item, locale_);
    if (text == nullptr || !IsPlainAscii(text)) return {};
    return text;
  }

 private:
  locale_t locale_;
};

}  // namespace

TFormatSettings UserFormatSettings() {
  TFormatSettings settings;
  TLocale numeric(LC_NUMERIC_MASK);
  if (numeric.Available()) {
    std::string radix = numeric.Item(RADIXCHAR);
    if (radix.size() == 1) settings.DecimalSeparator = radix[0];
  }
  TLocale time(LC_TIME_MASK);
  if (!time.Available()) return settings;
  std::string date = time.Item(D_FMT);
  if (!date.empty()) {
    settings.ShortDateFormat = os::FormatFromStrftime(date);
    settings.DateSeparator = os::FieldSeparator(settings.ShortDateFormat, settings.DateSeparator);
  }
  std::string clock = time.Item(T_FMT);
  // "%r" is the locale's own time of a 12-hour clock.
  std::string twelveHours = time.Item(T_FMT_AMPM);
  for (std::size_t at = clock.find("%r"); at != std::string::npos && !twelveHours.empty();
       at = clock.find("%r", at + twelveHours.size())) {
    clock.replace(at, 2, twelveHours);
  }
  if (!clock.empty()) {
    settings.LongTimeFormat = os::FormatFromStrftime(clock);
    settings.TimeSeparator = os::FieldSeparator(settings.LongTimeFormat, settings.TimeSeparator);
  }
  std::string am = time.Item(AM_STR);
  std::string pm = time.Item(PM_STR);
  if (!am.empty()) settings.TimeAMString = am;
  if (!pm.empty()) settings.TimePMString = pm;
  return settings;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int ca = Upper(static_cast<unsigned char>(a[i]));
    int cb = Upper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// The comparison above is that of the upper-case texts byte by byte, so the upper-case text is
// its key.
std::string AnsiSortKeyText(std::string_view text) {
  std::string key(text.size(), '\0');
  std::transform(text.begin(), text.end(), key.begin(),
                 [](char c) { return static_cast<char>(Upper(static_cast<unsigned char>(c))); });
  return key;
}
