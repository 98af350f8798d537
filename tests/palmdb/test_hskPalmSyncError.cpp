#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "palmdb/hskPalmSyncError.h"

namespace {

std::string TextOf(std::int32_t code) {
  std::string text;
  SyncErrorText(code, text);
  return text;
}

}  // namespace

TEST(SyncErrorText, CodesOfEveryFamily) {
  struct Case {
    std::int32_t code;
    const char* text;
  };
  for (const Case& c : {
           Case{-1017, "The value or feature that you specified is no longer supported."},
           Case{-1007, "The conduit could not be installed."},
           Case{-1000, "An otherwise nonspecific Conduit Manager error occurred."},
           Case{-555, "The Install Aide cannot access the user data."},
           Case{-512,
                "An attempt was made to install a file that is already installed in the user' s "
                "install directory."},
           Case{-500, "The users data file does not contain any user information."},
           Case{-1, "A nonspecific error."},
           Case{0, "The function call was successful."},
           Case{4097, "There are no categories defined on the handheld."},
           Case{4109, "Could not convert a record' s category to a category on the handheld."},
           Case{4110,
                "Could not convert a record' s category to a category on the desktop computer."},
           Case{4214, "Could not read a resource from your conduit' s DLL."},
           Case{4219, "The version number of the structure is not supported on the handheld."},
           Case{16385, "An unknown error occurred (local/remote)"},
           Case{16386, "Not used."},
           Case{16389, "Not used."},
           Case{16387, "The requested database, record, resource, etc. could not be found."},
           Case{16393, "Caller does not have write access or database is in ROM"},
           Case{16400,
                "An internal Desktop Link error that indicates a protocol implementation error"},
           Case{16401,
                "An internal Desktop Link error that indicates a protocol implementation error."},
           Case{16408,
                "A data limit has been exceeded on the handheld. For example, this happens when "
                "the HotSync Manager error log size limit has been exceeded on the handheld."},
           Case{268452867,
                "Request failed because there are too many open databases (for efficiency, the "
                "current Desktop Link implementation supports only one open database at a time)."},
           Case{268452869, "The HotSync Manager was cancelled by the handheld user."},
           Case{268461072, "The connection with the handheld was lost."},
       }) {
    EXPECT_EQ(TextOf(c.code), c.text) << c.code;
  }
}

TEST(SyncErrorText, CodesWithoutTextLeaveTheVariableAlone) {
  for (std::int32_t code :
       {-1014, -1018, -999, -550, -517, -508,  -556,  -499,  -2,        1,         4096,
        4115,  4175,  4191, 4208, 4220, 16384, 16392, 16409, 268452868, INT32_MIN, INT32_MAX}) {
    std::string text = "unchanged";
    SyncErrorText(code, text);
    EXPECT_EQ(text, "unchanged") << code;
  }
}

TEST(EPalmSyncError, MessageAndCode) {
  EPalmSyncError minus(-1);
  EXPECT_EQ(minus.ErrorCode(), -1);
  EXPECT_EQ(minus.Message(), "Error -1 :A nonspecific error.");
  EXPECT_EQ(EPalmSyncError(-1003).Message(), "Error -1003 :The specified conduit does not exist.");
  EXPECT_EQ(EPalmSyncError(268452869).Message(),
            "Error 268452869 :The HotSync Manager was cancelled by the handheld user.");
  EXPECT_EQ(EPalmSyncError(4208).Message(), "Error 4208 :");
  // A Conduit Manager result read as an unsigned value is the signed code.
  EPalmSyncError cm(static_cast<std::int32_t>(0xFFFFFC18u));
  EXPECT_EQ(cm.ErrorCode(), -1000);
  EXPECT_EQ(cm.Message(), "Error -1000 :An otherwise nonspecific Conduit Manager error occurred.");
}

TEST(CheckSyncError, RaisesForEveryNonzeroCode) {
  EXPECT_NO_THROW(CheckSyncError(0));
  for (std::int32_t code : {-1, 1, 4208, 16387, INT32_MIN, INT32_MAX}) {
    try {
      CheckSyncError(code);
      FAIL() << code;
    } catch (const EPalmSyncError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
    }
  }
}

TEST(RaiseSyncError, RaisesEvenForZero) {
  try {
    RaiseSyncError(0);
    FAIL();
  } catch (const EPalmSyncError& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_EQ(e.Message(), "Error 0 :The function call was successful.");
  }
}

TEST(SyncErrorText, ExactlyNinetyEightCodesHaveAText) {
  // Every listed code lies in one of these ranges; a code with a text outside the list, or a
  // listed one without its text, changes the count.
  int count = 0;
  auto countRange = [&count](std::int32_t low, std::int32_t high) {
    for (std::int32_t code = low; code <= high; ++code) {
      if (!TextOf(code).empty()) ++count;
    }
  };
  countRange(-1100, -400);
  countRange(-10, 10);
  countRange(4000, 4300);
  countRange(16300, 16500);
  countRange(268452800, 268461100);
  EXPECT_EQ(count, 98);
}
