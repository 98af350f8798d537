// The main function of every test program. The program starts as the conduit library does: the
// texts of numbers, dates and times follow the user's locale, and forms get the windows of this
// target; then every test runs.
#include <gtest/gtest.h>

#include "forms/FormWindows.h"
#include "os/Locale.h"
#include "rtl/SysUtils.h"

int main(int argc, char** argv) {
  FormatSettings = UserFormatSettings();
  forms::InstallFormWindows();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
