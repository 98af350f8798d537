// The HotSync folder look-up and the binding of the six Palm desktop libraries, in-process and
// through the conduit library itself, against the stand-in desktop and libraries made for the
// tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "conduit/hskPalmComp.h"
#include "desktop/standins/PalmDesktop.h"
#include "os/Dialogs.h"
#include "os/Folders.h"
#include "os/Library.h"
#include "os/Registry.h"
#include "palmlibs/PalmLibraries.h"
#include "palmlibs/hskCondMgre.h"
#include "palmlibs/hskHSAPI.h"
#include "palmlibs/hskHslog.h"
#include "palmlibs/hskPalmInstall.h"
#include "palmlibs/hskSyncMgr.h"
#include "palmlibs/hskUserData.h"
#include "tests/palmlibs/StandinDesktop.h"

namespace {

using namespace standin_desktop;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// The fixture saves and restores the value under this key and name, and the tests write it, so
// they all have to use the same two constants.
constexpr const char* kCoreKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
constexpr const char* kHotSyncPath = "HotSyncPath";

os::MessageBoxRequest ErrorBox(const std::string& text) {
  return {text, "Error", os::MessageBoxIcon::Error};
}

// Asks the units for their own flags. AnyLoadedFrom asks the system instead, and the tests use
// both, since a cleared flag alone does not show that the library was released.
bool AnyLibraryLoaded() {
  return hskUserData::Unit.LibLoaded || hskSyncMgr::Unit.LibLoaded ||
         hskPalmInstall::Unit.LibLoaded || hskHslog::Unit.LibLoaded ||
         hskCondMgre::Unit.LibLoaded || hskHSAPI::Unit.LibLoaded;
}

// The registry value, the current folder, the message box hook and the bound libraries belong to
// the user or the whole process and not to one test. The fixture therefore saves what it can
// before a test and puts it back afterwards, so that the tests do not depend on their order.
class Binding : public ::testing::Test {
 protected:
  void SetUp() override {
    previousValue_ = os::ReadCurrentUserValue(kCoreKey, kHotSyncPath);
    previousFolder_ = os::GetCurrentFolder();
    // Keeps boxes from waiting for a user: each request is stored for the test, and 1 is returned
    // as the answer. The hook holds a pointer to this fixture, so TearDown has to remove it before
    // the object goes.
    os::SetMessageBoxHook([this](const os::MessageBoxRequest& box) {
      boxes_.push_back(box);
      return 1;
    });
    // Drops a HotSync folder cached earlier in the process; otherwise GetHotSyncPath would return
    // that one without looking at the value a test writes.
    hskUserData::Finalize();
  }

  void TearDown() override {
    // Comes first so that the libraries are released before the temporary folder that holds them
    // is removed. Windows does not delete the file of a loaded library.
    StopPalmLibraries();
    os::SetMessageBoxHook({});
    os::RecordMessageBoxesIn("");
    // Some tests make a temporary folder the current one, and Windows does not remove a folder
    // that is the current folder of a process.
    os::SetCurrentFolder(previousFolder_);
    // An earlier text is written back. If there was no value, the one written by the test is
    // deleted, so no path into a removed temporary folder stays behind.
    if (previousValue_ && previousValue_->kind == os::RegistryValueKind::Text) {
      os::WriteCurrentUserText(kCoreKey, kHotSyncPath, previousValue_->text);
    } else {
      os::DeleteCurrentUserValue(kCoreKey, kHotSyncPath);
    }
  }

  static void SetHotSyncPath(const std::string& value) {
    // A failure here returns from this helper and not from the calling test, which goes on with
    // the old value.
    ASSERT_TRUE(os::WriteCurrentUserText(kCoreKey, kHotSyncPath, value));
  }

  // A desktop folder with the stand-in libraries but those of `except`, one user "User1" and a
  // conduit entry for the creator "TEST" whose folder "TestDir" the user has.
  std::string Desktop(std::initializer_list<std::string_view> except = {}) {
    // The result ends with a separator, so callers can append a file name directly. They register
    // "Sync.exe" in it without creating that file, since the look-up uses just the folder part.
    const std::string desk = SubFolder(folder_, "desk");
    CopyLibraries(BuildFolder(KVR_PALM_DESKTOP_FOLDER), desk, except);
    TPalmDesktop desktop(desk);
    desktop.SetCorePath(desk);
    const TDesktopUser user = desktop.AddUser("User One", "User1");
    TConduitEntry entry;
    entry.Creator = "TEST";
    entry.Directory = "TestDir";
    desktop.SaveConduit(entry);
    // Makes the directory that the user and the conduit entry share, User1/TestDir under the
    // desktop folder. The test without userdata.dll later checks that it is still there.
    std::filesystem::create_directories(desktop.UserFolder(user) + PathDelim + "TestDir");
    return desk;
  }

  static bool LoadedFrom(const std::string& folder, const char* library) {
    // The folder must end with a separator, as the two names are simply joined. Asking by full
    // path keeps a library of the same name in another folder from counting.
    return os::IsLibLoaded(folder + library);
  }

  static bool AnyLoadedFrom(const std::string& folder) {
    for (const char* library : kLibraries) {
      if (LoadedFrom(folder, library)) return true;
    }
    return false;
  }

  // Destroyed after TearDown has run, thus after the libraries in it were released and the current
  // folder was moved away.
  TempFolder folder_;
  // Filled by the hook, which sees the boxes of this program. Those of the separately loaded
  // conduit library are read from a file by ConduitLibrary::Boxes.
  std::vector<os::MessageBoxRequest> boxes_;

 private:
  std::optional<os::RegistryValue> previousValue_;
  std::string previousFolder_;
};

TEST_F(Binding, HotSyncFolderIsTheFolderPartOfTheRegisteredProgram) {
  struct Case {
    const char* value;
    const char* folder;
  };
#if defined(_WIN32)
  // The last part counts as the program's name even without an extension, so "D:\\Desk" gives
  // "D:\\". A drive without a separator gains one: "D:Sync.exe" also gives "D:\\".
  const Case cases[] = {{"D:\\Desk\\Sync.exe", "D:\\Desk\\"},
                        {"D:\\Desk", "D:\\"},
                        {"Sync.exe", ""},
                        {"D:Sync.exe", "D:\\"},
                        {"", ""}};
#else
  const Case cases[] = {{"/Desk/Sync.exe", "/Desk/"}, {"/Desk", "/"}, {"Sync.exe", ""}, {"", ""}};
#endif
  for (const Case& c : cases) {
    SetHotSyncPath(c.value);
    // Needed in each round: a folder found for the case before would be cached and returned again.
    hskUserData::Finalize();
    EXPECT_EQ(GetHotSyncPath(), c.folder) << c.value;
  }
  ASSERT_TRUE(os::DeleteCurrentUserValue(kCoreKey, kHotSyncPath));
  hskUserData::Finalize();
  EXPECT_EQ(GetHotSyncPath(), "");
}

TEST_F(Binding, FoundFolderIsCachedAndAnEmptyOneIsNot) {
  const std::string a = SubFolder(folder_, "a");
  const std::string b = SubFolder(folder_, "b");
  SetHotSyncPath(a + "Sync.exe");
  EXPECT_EQ(GetHotSyncPath(), a);
  SetHotSyncPath(b + "Sync.exe");
  // The registry names b by now, yet the first folder found stays in force until Finalize clears
  // the cache.
  EXPECT_EQ(GetHotSyncPath(), a);
  EXPECT_EQ(hskUserData::CachedHotSyncPath, a);
  hskUserData::Finalize();
  EXPECT_EQ(hskUserData::CachedHotSyncPath, "");
  EXPECT_EQ(GetHotSyncPath(), b);

  hskUserData::Finalize();
  SetHotSyncPath("Sync.exe");
  EXPECT_EQ(GetHotSyncPath(), "");
  SetHotSyncPath(a + "Sync.exe");
  // There is no Finalize between the two look-ups. The empty result was not kept, so the new value
  // is read at once.
  EXPECT_EQ(GetHotSyncPath(), a);
}

TEST_F(Binding, ValueThatIsNotTextEndsTheStartUp) {
  // The kind of the value matters here and not the number. The look-up fails on it with an
  // exception and does not treat it as a missing value, which would give an empty folder.
  ASSERT_TRUE(os::WriteCurrentUserNumber(kCoreKey, kHotSyncPath, 7));
  try {
    StartPalmLibraries();
    FAIL() << "the start-up went on";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'HotSyncPath'");
  }
  EXPECT_THAT(boxes_, IsEmpty());
  EXPECT_FALSE(AnyLibraryLoaded());
}

TEST_F(Binding, LibrariesLoadFromTheHotSyncFolderAndEveryNameIsBound) {
  const std::string desk = Desktop();
  // Holds no libraries, so a start-up that searched the current folder instead of the HotSync
  // folder would not find the copies in desk.
  const std::string elsewhere = SubFolder(folder_, "elsewhere");
  SetHotSyncPath(desk + "Sync.exe");
  ASSERT_TRUE(os::SetCurrentFolder(elsewhere));
  // Read back from the system because its spelling may differ from the path passed in, for example
  // in the separator at the end.
  const std::string current = os::GetCurrentFolder();

  StartPalmLibraries();

  EXPECT_THAT(boxes_, IsEmpty());
  EXPECT_EQ(os::GetCurrentFolder(), current);
  for (const char* library : kLibraries) EXPECT_TRUE(LoadedFrom(desk, library)) << library;
  // The first and the last name of every list.
  for (const TProcVarBase* procedure : std::initializer_list<const TProcVarBase*>{
           &UmGetLibVersion, &UmSlotGetInstallDirectory, &SyncAddLogEntry, &SyncLoopBackTest,
           &PltInstallFile, &LogInit, &LogCloseLog, &CmGetLibVersion, &NmRenameByIndex,
           &HsRefreshConduitInfo}) {
    EXPECT_TRUE(procedure->Assigned()) << procedure->Name();
  }

  StopPalmLibraries();
  EXPECT_FALSE(AnyLoadedFrom(desk));
  EXPECT_FALSE(AnyLibraryLoaded());
  // One bound name stands for the rest: after the close-down the variables must not keep addresses
  // inside a library that is gone.
  EXPECT_FALSE(SyncOpenDB.Assigned());
  EXPECT_EQ(hskUserData::CachedHotSyncPath, "");
}

TEST_F(Binding, WithoutHotSyncFolderTheBareNamesAreLoaded) {
  const std::string desk = Desktop();
  // A program name without a folder part gives an empty HotSync folder, so no path is put before
  // the library names.
  SetHotSyncPath("Sync.exe");
  // The system's search takes in the current folder.
  ASSERT_TRUE(os::SetCurrentFolder(desk));
  const std::string current = os::GetCurrentFolder();

  StartPalmLibraries();

  EXPECT_THAT(boxes_, IsEmpty());
  EXPECT_EQ(GetHotSyncPath(), "");
  EXPECT_EQ(os::GetCurrentFolder(), current);
  for (const char* library : kLibraries) EXPECT_TRUE(LoadedFrom(desk, library)) << library;
}

TEST_F(Binding, MissingLibraryShowsItsBoxAndReleasesTheLibrariesLoadedBefore) {
  struct Case {
    const char* library;
    const char* message;
  };
  // userdata.dll is not among these, since the start-up goes on without it. The file is copied as
  // CONDMGR.DLL while the message says condmgr.dll; both spellings matter, the first on file
  // systems that tell case apart.
  const Case cases[] = {
      {"sync20.dll", "hskSyncMgr: Unable to load sync20.dll"},
      {"instaide.dll", "hskPalmInstall: Unable to load instaide.dll"},
      {"hslog20.dll", "hskHslog: Unable to load hslog20.dll"},
      {"CONDMGR.DLL", "hskCondMgre: Unable to load condmgr.dll"},
      {"hsapi.dll", "hskHSAPI: Unable to load hsapi.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    // A new folder for each case: in the fixture's folder, copies from an earlier case would fill
    // the gap that this case needs.
    TempFolder folder;
    const std::string desk = SubFolder(folder, "desk");
    CopyLibraries(BuildFolder(KVR_PALM_DESKTOP_FOLDER), desk, {c.library});
    SetHotSyncPath(desk + "Sync.exe");
    const std::string current = os::GetCurrentFolder();
    boxes_.clear();

    try {
      StartPalmLibraries();
      ADD_FAILURE() << "the start-up went on";
    } catch (const EAbort& e) {
      // The handler would also take a class derived from EAbort, so the exact type is compared.
      EXPECT_EQ(typeid(e), typeid(EAbort));
    }

    EXPECT_THAT(boxes_, ElementsAre(ErrorBox(c.message)));
    EXPECT_FALSE(AnyLibraryLoaded());
    // Libraries that were loaded before the missing one was reached must be gone from the process
    // too, not just marked as unloaded.
    EXPECT_FALSE(AnyLoadedFrom(desk));
    EXPECT_EQ(os::GetCurrentFolder(), current);
  }
}

TEST_F(Binding, MissingUserDataShowsOneBoxAndTheStartUpGoesOn) {
  const std::string desk = Desktop({"userdata.dll"});
  SetHotSyncPath(desk + "Sync.exe");

  StartPalmLibraries();

  EXPECT_THAT(boxes_, ElementsAre(ErrorBox("hskUserData: Unable to load userdata.dll")));
  EXPECT_FALSE(hskUserData::Unit.LibLoaded);
  EXPECT_FALSE(UmGetUserCount.Assigned());
  EXPECT_TRUE(hskSyncMgr::Unit.LibLoaded && hskPalmInstall::Unit.LibLoaded &&
              hskHslog::Unit.LibLoaded && hskCondMgre::Unit.LibLoaded && hskHSAPI::Unit.LibLoaded);
  // A call through an unbound variable raises an exception instead of jumping to a null address.
  EXPECT_THROW(UmGetUserCount(), EProcNotBound);

  // The removal of the conduit's folders needs the users: it is passed over.
  EXPECT_NO_THROW(RemoveConduitDirectories("TEST"));
  EXPECT_TRUE(std::filesystem::is_directory(desk + "User1" + PathDelim + "TestDir"));
}

TEST_F(Binding, LibraryLackingANameFailsAnAssertionWithoutABox) {
  const std::string desk = Desktop({"hslog20.dll"});
  CopyFile(BuildFolder(KVR_PALMLIBS_FIXTURES_FOLDER) + "lacking" + PathDelim + "hslog20.dll",
           desk + "hslog20.dll");
  SetHotSyncPath(desk + "Sync.exe");

  // The unit on its own: the names before the missing one keep their addresses, the library
  // stays loaded until the close-down.
  try {
    hskHslog::Initialize();
    FAIL() << "no assertion failure";
  } catch (const EAssertionFailed& e) {
    // The line number is left open because it moves with edits to the unit's source. The
    // parentheses and the dot are escaped to match literally.
    EXPECT_THAT(e.what(), MatchesRegex("Assertion failure \\(hskHslog\\.cpp, line .+\\)"));
  }
  EXPECT_TRUE(hskHslog::Unit.LibLoaded);
  EXPECT_TRUE(LogAddEntry.Assigned());
  EXPECT_FALSE(LogSaveLog.Assigned());
  EXPECT_FALSE(LogGetWorkFileName.Assigned());
  // Initialize left the library loaded when it failed, so the unit has to be closed down here
  // before the whole start-up is tried.
  hskHslog::Finalize();
  EXPECT_FALSE(LoadedFrom(desk, "hslog20.dll"));

  // The whole start-up ends, and every library is released again.
  EXPECT_THROW(StartPalmLibraries(), EAssertionFailed);
  EXPECT_THAT(boxes_, IsEmpty());
  EXPECT_FALSE(AnyLibraryLoaded());
  EXPECT_FALSE(AnyLoadedFrom(desk));
}

// The stand-ins answer the conduit's calls through the bound entry points, in the calling
// conventions of the Parts.
TEST_F(Binding, StandinLibrariesAnswerThroughTheBoundEntryPoints) {
  const std::string desk = Desktop();
  SetHotSyncPath(desk + "Sync.exe");
  StartPalmLibraries();
  // A second object on the same folder, used to look at what the calls through the libraries left
  // there.
  TPalmDesktop desktop(desk);

  EXPECT_EQ(CmInstallCreator("KVRA", 1), 0);
  // The creator exists since the line before, hence -1005. The next call fails with -1012 because
  // "KVR" has three characters instead of four.
  EXPECT_EQ(CmInstallCreator("KVRA", 1), -1005);
  EXPECT_EQ(CmInstallCreator("KVR", 1), -1012);
  EXPECT_EQ(CmSetCreatorName("KVRA", "C:\\Conduits\\CondKavoraVuzoz.dll"), 0);
  EXPECT_EQ(CmSetCreatorTitle("KVRA", "KavorandaVuzoz"), 0);
  EXPECT_EQ(CmSetCreatorDirectory("KVRA", "Default"), 0);
  EXPECT_EQ(CmSetCreatorFile("KVRA", "CondKavoraVuzoz.dll"), 0);
  EXPECT_EQ(CmSetCreatorRemote("KVRA", "NoticiasKavorandaVuzoz.prc"), 0);
  EXPECT_EQ(CmSetCreatorPriority("KVRA", 3), 0);
  EXPECT_EQ(CmSetCreatorPriority("KVRA", 5), -1008);
  EXPECT_EQ(CmSetCreatorInfo("KVRA", "Conduit Kavoranda Móvel"), 0);
  EXPECT_EQ(CmSetCreatorTitle("NONE", "x"), -1003);
  const std::optional<TConduitEntry> entry = desktop.FindConduit("KVRA");
  ASSERT_TRUE(entry.has_value());
  // The priority is still 3: the refused call with 5 changed nothing.
  EXPECT_EQ(*entry, (TConduitEntry{"KVRA", 1, "C:\\Conduits\\CondKavoraVuzoz.dll", "KavorandaVuzoz",
                                   "Default", "CondKavoraVuzoz.dll", "NoticiasKavorandaVuzoz.prc",
                                   3, "Conduit Kavoranda Móvel"}));

  char buffer[256] = {};
  // The size is passed by address, so it is set again before each call instead of relying on what
  // the last one left in it.
  std::int32_t size = 255;
  EXPECT_EQ(CmGetCorePath(buffer, &size), 0);
  EXPECT_EQ(std::string(buffer), desk);
  size = 255;
  EXPECT_EQ(CmGetCreatorDirectory("KVRA", buffer, &size), 0);
  EXPECT_STREQ(buffer, "Default");
  // "Default" needs 8 bytes with its terminating zero, so 4 are too few and the call answers
  // -1010.
  size = 4;
  EXPECT_EQ(CmGetCreatorDirectory("KVRA", buffer, &size), -1010);

  EXPECT_EQ(UmGetUserCount(), 1);
  std::uint32_t id = 0;
  EXPECT_EQ(UmGetUserID(0, &id), 0);
  // Indexes start at 0, so with a single user 1 is already out of range.
  EXPECT_EQ(UmGetUserID(1, &id), -1001);
  std::int16_t shortSize = 255;
  EXPECT_EQ(UmGetUserDirectory(id, buffer, &shortSize), 0);
  EXPECT_STREQ(buffer, "User1");
  shortSize = 255;
  EXPECT_EQ(UmGetRootDirectory(buffer, &shortSize), 0);
  EXPECT_EQ(IncludeTrailingPathDelimiter(buffer), desk);

  EXPECT_EQ(LogAddEntry("", 19, -1), 0);
  EXPECT_EQ(LogAddEntry("Atualização do módulo\tKavoranda\nMóvel", -1, 0), 0);
  const std::vector<THotSyncLogEntry> log = desktop.LogEntries();
  // Stops the test on a wrong size, because the entries are accessed by index below.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Activity, 19);
  // Only the form of the time can be checked, as it comes from the clock. The second entry was
  // added with 0 as its last argument and has no time.
  EXPECT_THAT(log[0].Time, MatchesRegex("2...-..-.. ..:..:.."));
  EXPECT_EQ(log[1], (THotSyncLogEntry{-1, "", "Atualização do módulo\tKavoranda\nMóvel"}));

  EXPECT_EQ(desktop.ConduitInfoRefreshes(), 0);
  HsRefreshConduitInfo();
  EXPECT_EQ(desktop.ConduitInfoRefreshes(), 1);

  // The first removal reports a positive number, the second finds nothing left and does not. The
  // entry for "TEST" made by Desktop must survive both.
  EXPECT_GT(CmRemoveConduitByCreatorID("KVRA"), 0);
  EXPECT_LE(CmRemoveConduitByCreatorID("KVRA"), 0);
  EXPECT_FALSE(desktop.FindConduit("KVRA").has_value());
  EXPECT_TRUE(desktop.FindConduit("TEST").has_value());

  // The Sync Manager has no handheld until the host names one.
  std::uint32_t conduit = 0;
  EXPECT_EQ(SyncRegisterConduit(&conduit), 16394);
}

// The conduit library itself, loaded as the host loads it: the HotSync folder, the boxes (in the
// file that KVR_MESSAGE_BOXES names, since the library is a module of its own) and whether it
// started. A library that did not start refuses to load on Windows; on the Linux twin it loads
// without its Palm libraries.
class ConduitLibrary : public Binding {
 protected:
  // Two results are needed because a nonzero handle does not prove a start: on Linux the library
  // stays loaded even when its start-up failed.
  struct Loaded {
    os::LibraryHandle handle = 0;
    bool started = false;
  };

  Loaded Load(const std::string& folder, const std::string& desk) {
    CopyFile(ProgramFolder() + KVR_CONDUIT_FILE_NAME, folder + KVR_CONDUIT_FILE_NAME);
    os::RecordMessageBoxesIn(folder_.File("boxes.txt"));
    Loaded loaded;
    loaded.handle = os::LoadLib(folder + KVR_CONDUIT_FILE_NAME);
    // A failed start-up releases the Palm libraries again, so hsapi.dll still being loaded from
    // the desktop folder is taken as the sign of success.
    loaded.started = loaded.handle != 0 && LoadedFrom(desk, "hsapi.dll");
    return loaded;
  }

  std::vector<os::MessageBoxRequest> Boxes() const {
    return os::ReadRecordedMessageBoxes(folder_.File("boxes.txt"));
  }

  static void ExpectRefused(const Loaded& loaded) {
#if defined(_WIN32)
    EXPECT_EQ(loaded.handle, 0u);
#else
    EXPECT_NE(loaded.handle, 0u);
#endif
    EXPECT_FALSE(loaded.started);
  }
};

TEST_F(ConduitLibrary, UserDataBesideTheLibraryNamesTheHotSyncFolderBeforeTheRegistry) {
  const std::string desk = Desktop();
  // The registered folder has no libraries, so the start can succeed only if the folder of the
  // conduit library is used instead.
  SetHotSyncPath(SubFolder(folder_, "empty") + "Sync.exe");

  Loaded loaded = Load(desk, desk);

  EXPECT_TRUE(loaded.started);
  EXPECT_THAT(Boxes(), IsEmpty());
  for (const char* library : kLibraries) EXPECT_TRUE(LoadedFrom(desk, library)) << library;
  // The conduit library has its own bindings, which the StopPalmLibraries call in TearDown does
  // not reach. Freeing it must release the six libraries as well.
  os::FreeLib(loaded.handle);
  EXPECT_FALSE(AnyLoadedFrom(desk));
}

TEST_F(ConduitLibrary, StartUpFailuresAndTheirBoxes) {
  struct Case {
    const char* missing;
    bool lackingName;  // hslog20.dll replaced by the one that lacks a name
    bool started;
    const char* box;  // null: none
  };
  const Case cases[] = {
      {"sync20.dll", false, false, "hskSyncMgr: Unable to load sync20.dll"},
      {"userdata.dll", false, true, "hskUserData: Unable to load userdata.dll"},
      {"CONDMGR.DLL", false, false, "hskCondMgre: Unable to load condmgr.dll"},
      {"hslog20.dll", true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    TempFolder folder;
    const std::string desk = SubFolder(folder, "desk");
    // Kept apart from the desktop folder so that no userdata.dll lies beside the conduit library
    // and the registry value decides.
    const std::string conduit = SubFolder(folder, "conduit");
    CopyLibraries(BuildFolder(KVR_PALM_DESKTOP_FOLDER), desk, {c.missing});
    if (c.lackingName) {
      CopyFile(BuildFolder(KVR_PALMLIBS_FIXTURES_FOLDER) + "lacking" + PathDelim + "hslog20.dll",
               desk + "hslog20.dll");
    }
    SetHotSyncPath(desk + "Sync.exe");
    // The file lies in the fixture's folder and outlives a round, so boxes of the previous case
    // would be read again. Removing a file that does not exist is not an error.
    std::filesystem::remove(folder_.File("boxes.txt"));

    Loaded loaded = Load(conduit, desk);

    if (c.started) {
      EXPECT_TRUE(loaded.started);
    } else {
      ExpectRefused(loaded);
      EXPECT_FALSE(AnyLoadedFrom(desk));
    }
    if (c.box != nullptr) {
      EXPECT_THAT(Boxes(), ElementsAre(ErrorBox(c.box)));
    } else {
      EXPECT_THAT(Boxes(), IsEmpty());
    }
    if (loaded.handle != 0) {
      // A library that started holds the data module's component; one whose start-up failed
      // (the Linux twin cannot refuse its load) has none, and its exports answer their failure
      // codes.
      using TGetConduitVersion = std::uint32_t(KVR_CDECL*)();
      auto version =
          reinterpret_cast<TGetConduitVersion>(os::FindProc(loaded.handle, "GetConduitVersion"));
      ASSERT_NE(version, nullptr);
      EXPECT_EQ(version(), loaded.started ? 256u : 0u);
      // Has to happen before the end of the round, when the temporary folder with the loaded files
      // is removed.
      os::FreeLib(loaded.handle);
    }
    EXPECT_FALSE(AnyLoadedFrom(desk));
  }
}

}  // namespace
