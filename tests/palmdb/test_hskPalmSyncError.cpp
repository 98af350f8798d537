/*
 * Checks the texts of the Palm sync error codes and the exception that carries them. SyncErrorText
 * writes a code's text into a string owned by the caller, and EPalmSyncError puts the same text
 * behind a prefix with the code. CheckSyncError raises that exception for nonzero codes,
 * RaiseSyncError for zero as well. The cases hold the table from three sides: the listed texts,
 * neighbours of listed codes that have none, and a count over ranges around the list. A new text
 * therefore has to be entered both in the list and in the count.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "palmdb/hskPalmSyncError.h"
#include "rtl/SysUtils.h"

namespace {

// Starts from an empty string, and SyncErrorText leaves its argument alone for a code without
// text, so an empty result means that the code has none. The count in the last test relies on
// this.
std::string TextOf(std::int32_t code) {
  std::string text;
  SyncErrorText(code, text);
  return text;
}

}  // namespace

// The texts are spelled out in full, so a changed word or two swapped entries show up. Spacing
// such as "user' s" is part of the expected text and must match to the character.
TEST(SyncErrorText, EveryCodeOfTheTableHasItsText) {
  struct Case {
    std::int32_t code;
    // Points at a string literal, which lives as long as the program, so copying a Case copies no
    // text.
    const char* text;
  };
  // Each element names its type because the loop deduces the list's type from its elements; a bare
  // {code, text} would give it nothing to deduce from. The list lives until the loop ends, so the
  // reference stays valid.
  for (const Case& c : {
           // The codes run upwards with holes where there is no text, such as -1014 between -1015
           // and -1013, or 16392 between 16391 and 16393. The next test tries those holes.
           Case{-1017, "The value or feature that you specified is no longer supported."},
           Case{-1016,
                "The specified communications port type is not valid. You must use one of the "
                "Conduit Communications Port Constants."},
           Case{-1015,
                "The specified conduit type is not valid. You must use one of the Conduit "
                "Information Type Constants."},
           Case{-1013, "The specified pointer is not a valid pointer."},
           Case{-1012, "The specified conduit creator ID is not valid."},
           Case{-1011,
                "The specified value could not be found in the configuration entries for the "
                "conduit."},
           Case{-1010, "The buffer is too small to hold the requested information."},
           Case{-1009, "The specified structure handle is not valid."},
           Case{-1008, "The specified conduit configuration entry value could not be set."},
           Case{-1007, "The conduit could not be installed."},
           Case{-1006, "Unable to access the configuration entries."},
           Case{-1005,
                "The creator ID that you specified to use as a new creator ID in the configuration "
                "entries is already in use."},
           Case{-1004, "Not enough memory to perform the requested operation."},
           Case{-1003, "The specified conduit does not exist."},
           Case{-1002, "The configuration entries for the specified conduit could not be deleted."},
           Case{-1001, "The specified index value is out of range."},
           Case{-1000, "An otherwise nonspecific Conduit Manager error occurred."},
           Case{-555, "The Install Aide cannot access the user data."},
           Case{-554, "The specified file name is invalid."},
           Case{-553, "The specified user name could not be found in the database."},
           Case{-552, "No users data file found."},
           Case{-551, "No directory was found for the specified user."},
           Case{-516, "A buffer parameter is NULL."},
           Case{-515, "A file parameter is not a valid file type for use with the function."},
           Case{-514, "An index parameter exceeds the maximum value allowed for the index."},
           Case{-513, "A file passed to the install function is not a valid file."},
           Case{-512,
                "An attempt was made to install a file that is already installed in the user' s "
                "install directory."},
           Case{-511, "The path parameter passed to the PltSetPath function is NULL."},
           Case{-510,
                "The requested path information is not stored in the Palm configuration entries. "
                "The Palm Desktop installation program should be run to correct this problem."},
           Case{-509,
                "The path type parameter value is not a valid path type value. For information "
                "about the path type constants, see Path Type Constants."},
           Case{-507,
                "The value of the index parameter passed to the PltGetFileName function is greater "
                "than the number of files."},
           Case{-506,
                "The file name parameter value in a call to the PltInstallFile function is NULL."},
           Case{-505, "The user name parameter value is either NULL or is not a valid user name."},
           Case{-504, "The PltInstallFile function could not copy the file."},
           Case{-503, "There is no users data file specified in the Palm configuration entries."},
           Case{-502,
                "The buffer supplied as a parameter to a function is too small to contain the "
                "information that the function attempted to store."},
           Case{-501,
                "The value of the index parameter sent to the PltGetUser function is greater than "
                "the number of users."},
           Case{-500, "The users data file does not contain any user information."},
           Case{-1, "A nonspecific error."},
           Case{0, "The function call was successful."},
           Case{4097, "There are no categories defined on the handheld."},
           Case{4098, "There are no categories defined on the desktop computer."},
           Case{4099, "The categories could not be saved on the handheld."},
           Case{4100, "The tables could not be read from the handheld."},
           Case{4101, "The tables could not be read on the desktop computer."},
           Case{4102, "The backup table could not be read on the desktop computer."},
           Case{4103, "Could not add a record to the desktop computer tables."},
           Case{4104, "Could not add a record on the handheld."},
           Case{4105, "Could not change a record on the handheld."},
           Case{4106, "Could not allocate memory for a record."},
           Case{4107, "The changes were not successfully sent to the handheld."},
           Case{4108, "Could not allocate memory on the desktop computer."},
           Case{4109, "Could not convert a record' s category to a category on the handheld."},
           Case{4110,
                "Could not convert a record' s category to a category on the desktop computer."},
           Case{4111, "Could not convert a desktop computer record to a record on the handheld."},
           Case{4112, "Could not convert a handheld record to a record on the desktop computer."},
           Case{4113, "The records on the handheld could not be successfully purged."},
           Case{4114, "The specified synchronization type is not valid."},
           Case{4176, "Dates before 1970 were moved to a valid date."},
           Case{4192, "The file link failed."},
           Case{4209, "A pointer is not valid."},
           Case{4210, "The buffer is too small to contain the data."},
           Case{4211, "The buffer size is not valid for the buffer."},
           Case{4212, "The input arguments pointer is not valid."},
           Case{4213, "The input arguments structure is not valid."},
           Case{4214, "Could not read a resource from your conduit' s DLL."},
           Case{4215, "The output size pointer is not valid."},
           Case{4216, "The output arguments size is not valid."},
           Case{4217, "The specified CfgConduit enumeration value is not supported."},
           Case{4218, "The argument size is not valid."},
           Case{4219, "The version number of the structure is not supported on the handheld."},
           Case{16385, "An unknown error occurred (local/remote)"},
           Case{16386, "Not used."},
           Case{16387, "The requested database, record, resource, etc. could not be found."},
           Case{16388, "The attempt to open the database failed."},
           Case{16389, "Not used."},
           Case{16390,
                "The requested record is in use by someone else and will remain so indefinitely."},
           Case{16391, "The requested record has either been deleted or archived."},
           Case{16393, "Caller does not have write access or database is in ROM"},
           Case{16394,
                "An internal error code that indicates communications have not been initialized."},
           Case{16395,
                "The database could not be created because another database with the same name "
                "already exists on the handheld."},
           Case{16396, "The requested database is already opened."},
           Case{16397,
                "An operation was requested on a database, and there are not any open databases."},
           Case{16398,
                "The requested operation is not supported on the given database type (record or "
                "resource)."},
           Case{16399, "An invalid argument has been passed to the handheld."},
           Case{16400,
                "An internal Desktop Link error that indicates a protocol implementation error"},
           Case{16401,
                "An internal Desktop Link error that indicates a protocol implementation error."},
           Case{16402, "The passed buffer is too small for the reply data."},
           Case{16403,
                "There is insufficient memory on the handheld to receive or complete the request."},
           Case{16404,
                "There is insufficient memory in the data store on the handheld to complete the "
                "request. This generally occurs when attempting to write a record or resource to a "
                "handheld database."},
           Case{16405,
                "A generic system error on the handheld. This is returned when the exact cause is "
                "unknown."},
           Case{16406, "A memory allocation error occurred on the desktop computer."},
           Case{16407,
                "An invalid parameter has been passed to a function, or the parameter is too "
                "large."},
           Case{16408,
                "A data limit has been exceeded on the handheld. For example, this happens when "
                "the HotSync Manager error log size limit has been exceeded on the handheld."},
           Case{268452867,
                "Request failed because there are too many open databases (for efficiency, the "
                "current Desktop Link implementation supports only one open database at a time)."},
           Case{268452869, "The HotSync Manager was cancelled by the handheld user."},
           Case{268452881, "The HotSync Manager was cancelled by the desktop computer user."},
           Case{268461072, "The connection with the handheld was lost."},
       }) {
    // The std::string on the left makes this a comparison of characters and not of pointers. The
    // code is added to the failure message because one assertion serves all 98 cases.
    EXPECT_EQ(TextOf(c.code), c.text) << c.code;
    // Takes the same code through the exception. For -1 the result is "Error -1 :A nonspecific
    // error.", with a space before the colon and none after it.
    EXPECT_EQ(EPalmSyncError(c.code).Message(), Format("Error %d :%s", {c.code, c.text}));
  }
}

TEST(SyncErrorText, CodesWithoutTextLeaveTheVariableAlone) {
  // Apart from the two limits of the 32-bit type, these are direct neighbours of listed codes:
  // -1018 and -999 enclose the block from -1017 to -1000, and 268452868 sits between two listed
  // codes. A look-up by range, or a bound that is off by one, would give one of them a text.
  for (std::int32_t code :
       {-1014, -1018, -999, -550, -517, -508,  -556,  -499,  -2,        1,         4096,
        4115,  4175,  4191, 4208, 4220, 16384, 16392, 16409, 268452868, INT32_MIN, INT32_MAX}) {
    // Set anew for each code and not empty, so that clearing the string is noticed as well as
    // writing to it. TextOf could not tell an untouched string from a cleared one.
    std::string text = "unchanged";
    SyncErrorText(code, text);
    EXPECT_EQ(text, "unchanged") << code;
  }
}

TEST(EPalmSyncError, MessageAndCode) {
  // Built without being thrown, so the message format is tested apart from the functions that
  // raise the exception.
  EPalmSyncError minus(-1);
  EXPECT_EQ(minus.ErrorCode(), -1);
  EXPECT_EQ(minus.Message(), "Error -1 :A nonspecific error.");
  EXPECT_EQ(EPalmSyncError(-1003).Message(), "Error -1003 :The specified conduit does not exist.");
  EXPECT_EQ(EPalmSyncError(268452869).Message(),
            "Error 268452869 :The HotSync Manager was cancelled by the handheld user.");
  // 4208 lies just below the block that starts at 4209 and has no text. The message still names
  // the code and ends right after the colon.
  EXPECT_EQ(EPalmSyncError(4208).Message(), "Error 4208 :");
  // A Conduit Manager result read as an unsigned value is the signed code.
  EPalmSyncError cm(static_cast<std::int32_t>(0xFFFFFC18u));
  // 0xFFFFFC18 is 4294966296, and taking away 2 to the power of 32, 4294967296, leaves -1000. The
  // table is keyed by signed values, so an unsigned result needs this cast before its text can be
  // found.
  EXPECT_EQ(cm.ErrorCode(), -1000);
  EXPECT_EQ(cm.Message(), "Error -1000 :An otherwise nonspecific Conduit Manager error occurred.");
}

TEST(CheckSyncError, RaisesForEveryNonzeroCode) {
  // Zero has a text in the table too, so the check goes by the value and not by whether a text
  // exists.
  EXPECT_NO_THROW(CheckSyncError(0));
  // Both signs count as errors, and so do 1 and 4208, which have no text. A check for negative
  // codes alone, or for listed codes alone, would let some of these pass.
  for (std::int32_t code : {-1, 1, 4208, 16387, INT32_MIN, INT32_MAX}) {
    try {
      CheckSyncError(code);
      // Reached when nothing was raised. FAIL returns from the test function, so the codes after
      // this one are then not tried.
      FAIL() << code;
    } catch (const EPalmSyncError& e) {
      // The handler names EPalmSyncError, so an exception of an unrelated type leaves the test
      // body and GoogleTest reports it as a failure.
      EXPECT_EQ(e.ErrorCode(), code);
    }
  }
}

TEST(RaiseSyncError, RaisesEvenForZero) {
  try {
    // Raising does not depend on the code here, whereas CheckSyncError returns quietly for the
    // same zero.
    RaiseSyncError(0);
    FAIL();
  } catch (const EPalmSyncError& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
    // Because 0 is a listed code, the exception carries the text for success.
    EXPECT_EQ(e.Message(), "Error 0 :The function call was successful.");
  }
}

TEST(SyncErrorText, ExactlyNinetyEightCodesHaveAText) {
  // Every listed code lies in one of these ranges; a code with a text outside the list, or a
  // listed one without its text, changes the count.
  int count = 0;
  // Captures the counter by reference so that the calls add up to one total. The ranges must not
  // overlap, or a code would be counted twice.
  auto countRange = [&count](std::int32_t low, std::int32_t high) {
    // Both ends are included. The upper one must stay below INT32_MAX, since otherwise the
    // increment would overflow before the condition could end the loop.
    for (std::int32_t code = low; code <= high; ++code) {
      if (!TextOf(code).empty()) ++count;
    }
  };
  countRange(-1100, -400);
  countRange(-10, 10);
  countRange(4000, 4300);
  countRange(16300, 16500);
  // The widest range, 8301 codes for four texts, because 268461072 lies far above the other three.
  // Walking all of it also finds a stray text in between.
  countRange(268452800, 268461100);
  // The ranges contribute 38, 2, 31, 23 and 4 in the order of the calls, which helps to locate a
  // difference.
  EXPECT_EQ(count, 98);
}
