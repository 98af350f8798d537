// The format settings of a test: the texts of numbers, dates and times follow the user's locale,
// so a test that writes or reads such texts sets the settings it expects explicitly.
#pragma once

#include "rtl/SysUtils.h"

// Brazilian Portuguese, the settings of the handheld users: dates "dd/mm/yyyy", times
// "hh:nn:ss", the comma as decimal separator.
inline TFormatSettings BrazilianFormatSettings() {
  TFormatSettings settings;
  settings.DecimalSeparator = ',';
  settings.DateSeparator = '/';
  settings.TimeSeparator = ':';
  settings.ShortDateFormat = "dd/mm/yyyy";
  settings.LongTimeFormat = "hh:nn:ss";
  return settings;
}

// Sets the settings for as long as it lives, and then gives back those it found.
class TFormatSettingsScope {
 public:
  explicit TFormatSettingsScope(const TFormatSettings& settings = BrazilianFormatSettings())
      : saved_(FormatSettings) {
    FormatSettings = settings;
  }
  ~TFormatSettingsScope() { FormatSettings = saved_; }
  TFormatSettingsScope(const TFormatSettingsScope&) = delete;
  TFormatSettingsScope& operator=(const TFormatSettingsScope&) = delete;

 private:
  TFormatSettings saved_;
};
