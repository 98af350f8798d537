// Registration with the Conduit Manager and removal of the conduit's folders, against in-process
// fakes of the Conduit Manager, the user data and the HotSync API.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conduit/hskPalmComp.h"
#include "os/Dialogs.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskCondMgre.h"
#include "palmlibs/hskHSAPI.h"
#include "palmlibs/hskUserData.h"
#include "rtl/FileNames.h"
#include "tests/support/FakeHotSyncLog.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// One user of the fake user data. The position in Desktop::users decides the ID: the first user
// has 100, the second 101.
struct User {
  std::int32_t idResult;  // what UmGetUserID answers
  // Answered by FakeUserDirectory after it has filled in the folder, so a failing user still comes
  // with a usable name and only the code tells the caller to leave it alone.
  std::int32_t directoryResult;
  std::string folder;
};

// The fake libraries' answers and what they were called with.
struct Desktop {
  // One text per call in the order made, as "Name(argument,...)". The user count and the user IDs
  // are answered without an entry here.
  std::vector<std::string> calls;
  // The bare name without arguments. It works for the calls that go through Answer; removal,
  // refresh and the folder queries have their own fields below.
  std::string failCall;  // the Conduit Manager call that answers failCode
  std::int32_t failCode = 0;
  // Success is 1 here, unlike the 0 of the other Conduit Manager calls: the tests expect both 0
  // and -1003 to fail the unregistration.
  std::int32_t removeResult = 1;
  bool refreshRaises = false;
  std::int32_t corePathResult = 0;
  std::string corePath;
  std::int32_t creatorDirectoryResult = 0;
  std::string creatorDirectory = "Default";
  std::vector<User> users;
  int refreshes = 0;
};

// The fakes are plain functions and cannot capture the fixture, so they reach its state through
// this pointer. It is set in SetUp and null again after TearDown; a fake called outside that span
// would dereference null.
Desktop* desktop = nullptr;

// Logs the call, then compares the part before the parenthesis with failCall:
// "CmSetCreatorTitle(KVRA,x)" is matched as "CmSetCreatorTitle". The call is logged even when it
// is the one that fails.
std::int32_t Answer(const std::string& call) {
  desktop->calls.push_back(call);
  std::string name = call.substr(0, call.find('('));
  return name == desktop->failCall ? desktop->failCode : 0;
}

std::int32_t KVR_STDCALL FakeInstallCreator(const char* creator, std::int32_t type) {
  return Answer("CmInstallCreator(" + std::string(creator) + "," + std::to_string(type) + ")");
}
std::int32_t KVR_STDCALL FakeSetPriority(const char* creator, std::int32_t priority) {
  return Answer("CmSetCreatorPriority(" + std::string(creator) + "," + std::to_string(priority) +
                ")");
}
// Defines one fake for each setter that takes a creator and a text. #NAME and the "(" after it
// merge into one literal, and std::string(creator) makes the additions string concatenations
// rather than pointer arithmetic.
#define FAKE_TEXT_CALL(NAME)                                                   \
  std::int32_t KVR_STDCALL Fake##NAME(const char* creator, const char* text) { \
    return Answer(#NAME "(" + std::string(creator) + "," + text + ")");        \
  }
FAKE_TEXT_CALL(CmSetCreatorName)
FAKE_TEXT_CALL(CmSetCreatorTitle)
FAKE_TEXT_CALL(CmSetCreatorDirectory)
FAKE_TEXT_CALL(CmSetCreatorFile)
FAKE_TEXT_CALL(CmSetCreatorRemote)
FAKE_TEXT_CALL(CmSetCreatorInfo)

std::int32_t KVR_STDCALL FakeRemove(const char* creator) {
  desktop->calls.push_back("CmRemoveConduitByCreatorID(" + std::string(creator) + ")");
  return desktop->removeResult;
}
std::int32_t KVR_STDCALL FakeRefresh() {
  desktop->calls.push_back("HsRefreshConduitInfo()");
  ++desktop->refreshes;
  // Thrown only after the call has been logged and counted, so a test can still see that the
  // refresh was tried.
  if (desktop->refreshRaises) throw Exception("refresh failed");
  // A failure code on purpose visible to the caller: registration and unregistration are still
  // expected to answer 0, so the result of the refresh must not reach theirs.
  return -1;
}

// Copies the text and a terminating zero. The size the caller announced is not consulted, so the
// buffer must hold text.size() + 1 characters.
void Fill(const std::string& text, char* buffer) {
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = '\0';
}

std::int32_t KVR_STDCALL FakeCorePath(char* buffer, std::int32_t* size) {
  desktop->calls.push_back("CmGetCorePath(" + std::to_string(*size) + ")");
  // Index 255 is read although the announced size is 255, so the caller's buffer must have at
  // least 256 characters, with the first and the last of these zero. Otherwise nothing is filled
  // in and -99 comes back.
  if (buffer[0] != '\0' || buffer[255] != '\0') return -99;  // the buffer must come zeroed
  Fill(desktop->corePath, buffer);
  return desktop->corePathResult;
}
std::int32_t KVR_STDCALL FakeCreatorDirectory(const char* creator, char* buffer,
                                              std::int32_t* size) {
  desktop->calls.push_back("CmGetCreatorDirectory(" + std::string(creator) + "," +
                           std::to_string(*size) + ")");
  // Filled in whatever the result code, so a test with a failing code proves that the caller looks
  // at the code and not at the text.
  Fill(desktop->creatorDirectory, buffer);
  return desktop->creatorDirectoryResult;
}
std::int16_t KVR_STDCALL FakeUserCount() {
  return static_cast<std::int16_t>(desktop->users.size());
}
std::int32_t KVR_STDCALL FakeUserID(std::uint16_t index, std::uint32_t* id) {
  *id = 100u + index;
  return desktop->users.at(index).idResult;
}
std::int32_t KVR_STDCALL FakeUserDirectory(std::uint32_t id, char* buffer, std::int16_t* size) {
  // Undoes the 100 + index of FakeUserID; an ID it never gave out makes at() throw
  // std::out_of_range.
  const User& user = desktop->users.at(id - 100u);
  desktop->calls.push_back("UmGetUserDirectory(" + std::to_string(id) + "," +
                           std::to_string(*size) + ")");
  Fill(user.folder, buffer);
  return user.directoryResult;
}

// Binds the library procedure variables to the fakes, captures message boxes and sets up a
// component with name, creator, priority and directory. The exports under test take no arguments
// and work on that component, so a test changes component_ or desktop_ first and then compares the
// logged calls.
class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = &desktop_;
    CmInstallCreator = &FakeInstallCreator;
    CmSetCreatorName = &FakeCmSetCreatorName;
    CmSetCreatorTitle = &FakeCmSetCreatorTitle;
    CmSetCreatorDirectory = &FakeCmSetCreatorDirectory;
    CmSetCreatorFile = &FakeCmSetCreatorFile;
    CmSetCreatorRemote = &FakeCmSetCreatorRemote;
    CmSetCreatorPriority = &FakeSetPriority;
    CmSetCreatorInfo = &FakeCmSetCreatorInfo;
    CmRemoveConduitByCreatorID = &FakeRemove;
    CmGetCorePath = &FakeCorePath;
    CmGetCreatorDirectory = &FakeCreatorDirectory;
    UmGetUserCount = &FakeUserCount;
    UmGetUserID = &FakeUserID;
    UmGetUserDirectory = &FakeUserDirectory;
    HsRefreshConduitInfo = &FakeRefresh;
    // Keeps the text of each box for the test to compare, and answers at once in place of a user.
    os::SetMessageBoxHook([this](const os::MessageBoxRequest& box) {
      boxes_.push_back(box.text);
      return 1;
    });
    component_ = std::make_unique<ThskPalmComponent>(nullptr);
    component_->SetConduitName("KavorandaVuzoz");
    component_->SetCreatorID("KVRA");
    component_->SetPriority(3);
    component_->SetDirectory("Default");
  }

  // The procedure variables and the hook outlive the fixture, and the hook holds `this`; left in
  // place, they would carry over into the next test. The component is destroyed only later, with
  // the fixture's members, when the fakes are already unbound.
  void TearDown() override {
    os::SetMessageBoxHook({});
    // The variables have different procedure types; pointers to their common base let one loop
    // clear them all.
    for (TProcVarBase* procedure : std::initializer_list<TProcVarBase*>{
             &CmInstallCreator, &CmSetCreatorName, &CmSetCreatorTitle, &CmSetCreatorDirectory,
             &CmSetCreatorFile, &CmSetCreatorRemote, &CmSetCreatorPriority, &CmSetCreatorInfo,
             &CmRemoveConduitByCreatorID, &CmGetCorePath, &CmGetCreatorDirectory, &UmGetUserCount,
             &UmGetUserID, &UmGetUserDirectory, &HsRefreshConduitInfo}) {
      procedure->Clear();
    }
    desktop = nullptr;
  }

  // The four calls that open each complete registration, in order. Tests append what their
  // settings add or cut the list where a call fails. The module's file name is asked for at run
  // time, as it depends on the program the test is built into.
  std::vector<std::string> Installation() const {
    const std::string name = ConduitModuleFileName();
    return {"CmInstallCreator(KVRA,1)", "CmSetCreatorName(KVRA," + name + ")",
            "CmSetCreatorTitle(KVRA,KavorandaVuzoz)", "CmSetCreatorDirectory(KVRA,Default)"};
  }

  Desktop desktop_;
  FakeHotSyncLog log_;
  std::vector<std::string> boxes_;
  std::unique_ptr<ThskPalmComponent> component_;
};

}  // namespace

TEST_F(RegistrationTest, FiveCallsWithoutTheOptionalSettings) {
  int events = 0;
  // The event must come before the first Conduit Manager call, so that a handler can still change
  // the settings; the empty log inside the handler checks this.
  component_->OnRegisterConduit = [&](TObject* sender) {
    EXPECT_EQ(sender, component_.get());
    EXPECT_TRUE(desktop_.calls.empty());
    ++events;
  };
  EXPECT_EQ(DllRegisterServer(), 0);
  std::vector<std::string> expected = Installation();
  expected.push_back("CmSetCreatorPriority(KVRA,3)");
  expected.push_back("HsRefreshConduitInfo()");
  EXPECT_EQ(desktop_.calls, expected);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RegistrationTest, EightCallsWithEverySetting) {
  component_->SetCreatorFile("CondKavoraVuzoz.dll");
  component_->SetRemoteFile("NoticiasKavorandaVuzoz.prc");
  component_->SetInformation("Conduit Kavoranda Móvel");
  EXPECT_EQ(DllRegisterServer(), 0);
  std::vector<std::string> expected = Installation();
  // File and remote file go between directory and priority, the information after it. The accented
  // letter is expected as the single code page 1252 byte 0xF3, so the literal given to
  // SetInformation must be compiled to that byte too.
  expected.insert(
      expected.end(),
      {"CmSetCreatorFile(KVRA,CondKavoraVuzoz.dll)",
       "CmSetCreatorRemote(KVRA,NoticiasKavorandaVuzoz.prc)", "CmSetCreatorPriority(KVRA,3)",
       "CmSetCreatorInfo(KVRA,Conduit Kavoranda M\xF3vel)", "HsRefreshConduitInfo()"});
  EXPECT_EQ(desktop_.calls, expected);
}

TEST_F(RegistrationTest, FailingCallStopsTheSequenceAndShowsItsMessage) {
  desktop_.failCall = "CmSetCreatorTitle";
  desktop_.failCode = -1007;
  EXPECT_EQ(DllRegisterServer(), -1007);
  std::vector<std::string> expected = Installation();
  // Keeps the calls for creator, name and title. The title fails, so neither the directory call
  // nor the refresh may follow, and the code -1007 is returned as it is.
  expected.resize(3);
  EXPECT_EQ(desktop_.calls, expected);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error -1007 :The conduit could not be installed."});
}

TEST_F(RegistrationTest, HandlerFailures) {
  // A plain exception becomes the general failure code without a box, while an EPalmSyncError,
  // tried next, hands on its own code and shows its message. Either way nothing is registered.
  component_->OnRegisterConduit = [](TObject*) { throw Exception("no"); };
  EXPECT_EQ(static_cast<std::uint32_t>(DllRegisterServer()), 0x80004005u);
  EXPECT_TRUE(desktop_.calls.empty());
  EXPECT_TRUE(boxes_.empty());

  component_->OnRegisterConduit = [](TObject*) { throw EPalmSyncError(-1004); };
  EXPECT_EQ(DllRegisterServer(), -1004);
  EXPECT_TRUE(desktop_.calls.empty());
  EXPECT_EQ(boxes_, std::vector<std::string>{
                        "Error -1004 :Not enough memory to perform the requested operation."});
}

TEST_F(RegistrationTest, UnboundConduitManagerIsAnOrdinaryFailure) {
  CmSetCreatorDirectory.Clear();
  // The result is signed; the cast lets it be compared with the unsigned form of the COM failure
  // code E_FAIL.
  EXPECT_EQ(static_cast<std::uint32_t>(DllRegisterServer()), 0x80004005u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RegistrationTest, RefreshFailureChangesNothing) {
  desktop_.refreshRaises = true;
  EXPECT_EQ(DllRegisterServer(), 0);
  EXPECT_EQ(DllUnregisterServer(), 0);
  // One refresh from each export, both of which raised.
  EXPECT_EQ(desktop_.refreshes, 2);
}

TEST_F(RegistrationTest, WithoutComponent) {
  component_.reset();
  // With no component the two exports differ: registration answers 1, unregistration the general
  // failure code.
  EXPECT_EQ(DllRegisterServer(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(DllUnregisterServer()), 0x80004005u);
  EXPECT_TRUE(desktop_.calls.empty());
}

TEST_F(RegistrationTest, UnregisterKeepsTheFoldersWhenTheHandlerSaysSo) {
  component_->OnUnregisterConduit = [&](TObject* sender, bool& removeDirs) {
    EXPECT_EQ(sender, component_.get());
    // The flag arrives as true, so folders are removed unless a handler objects. With false not
    // even the core path is asked for, as the two logged calls show.
    EXPECT_TRUE(removeDirs);
    removeDirs = false;
  };
  EXPECT_EQ(DllUnregisterServer(), 0);
  EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"CmRemoveConduitByCreatorID(KVRA)",
                                                      "HsRefreshConduitInfo()"}));
}

// Both the folder query and the removal must name KVRB, so the creator has to be read after the
// event and not kept from before it. There are no users, hence no query for a user folder.
TEST_F(RegistrationTest, UnregisterTakesTheCreatorAsTheEventLeftIt) {
  component_->OnUnregisterConduit = [&](TObject*, bool&) {
    EXPECT_TRUE(desktop_.calls.empty());
    component_->SetCreatorID("KVRB");
  };
  EXPECT_EQ(DllUnregisterServer(), 0);
  EXPECT_EQ(desktop_.calls, (std::vector<std::string>{
                                "CmGetCorePath(255)", "CmGetCreatorDirectory(KVRB,255)",
                                "CmRemoveConduitByCreatorID(KVRB)", "HsRefreshConduitInfo()"}));
}

TEST_F(RegistrationTest, UnregisterFailsWhenTheEntryIsNotRemoved) {
  for (std::int32_t answer : {0, -1003}) {
    desktop_.calls.clear();
    desktop_.removeResult = answer;
    desktop_.corePathResult = -1;  // no folders to look at
    EXPECT_EQ(static_cast<std::uint32_t>(DllUnregisterServer()), 0x80004005u);
    // The removal is the last call: after a failed one no refresh follows.
    EXPECT_EQ(desktop_.calls.back(), "CmRemoveConduitByCreatorID(KVRA)");
  }
  component_->OnUnregisterConduit = [](TObject*, bool&) { throw Exception("no"); };
  desktop_.calls.clear();
  EXPECT_EQ(static_cast<std::uint32_t>(DllUnregisterServer()), 0x80004005u);
  EXPECT_TRUE(desktop_.calls.empty());
}

namespace {

// A desktop tree on disk: a core folder with user folders, each holding the conduit's folder and
// a neighbour; and a file beside the core folder that nothing may touch.
class RemovalTest : public RegistrationTest {
 protected:
  void SetUp() override {
    // Must come first: it binds the fakes and points them at desktop_. What follows builds the
    // folders and makes the temporary core folder the answer of CmGetCorePath.
    RegistrationTest::SetUp();
    root_ = folder_.Path();
    core_ = root_ / "Core";
    for (const char* user : {"User1", "User2", "User3"}) {
      fs::create_directories(core_ / user / "Default" / "inner");
      Touch(core_ / user / "Default" / "inner" / "data.txt");
      Touch(core_ / user / "Other.txt");
    }
    Touch(core_ / "core.txt");
    Touch(root_ / "outside.txt");
    desktop_.corePath = core_.string();
  }

  static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

  // Every file and folder of the tree, as relative names.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      // Forward slashes on each platform, so that the "Core/User1/Default" of TreeWithout matches
      // on Windows too.
      names.push_back(fs::relative(entry.path(), root_).generic_string());
    }
    // Directory iteration has no fixed order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The present tree less the conduit folders of the given users. Call it before the removal under
  // test: taken afterwards, it would leave out folders that wrongly survived.
  std::vector<std::string> TreeWithout(std::initializer_list<const char*> users) const {
    std::vector<std::string> names = Tree();
    std::vector<std::string> kept;
    for (const std::string& name : names) {
      bool removed = false;
      for (const char* user : users) {
        std::string folder = std::string("Core/") + user + "/Default";
        // A search from position 0 backwards can match only at the start, so this drops the folder
        // itself and all below it, such as "Core/User1/Default/inner/data.txt", but keeps
        // "Core/User1/Other.txt".
        if (name.rfind(folder, 0) == 0) removed = true;
      }
      if (!removed) kept.push_back(name);
    }
    return kept;
  }

  TempFolder folder_;
  fs::path root_;
  fs::path core_;
};

}  // namespace

TEST_F(RemovalTest, DeletesTheConduitFolderOfEveryUserWithOne) {
  // The second user's folder query fails with -551 although it names User2, whose folder exists;
  // it must stay, and the third user must still be handled.
  desktop_.users = {{0, 0, "User1"}, {0, -551, "User2"}, {0, 0, "User3"}};
  std::vector<std::string> expected = TreeWithout({"User1", "User3"});
  EXPECT_EQ(DllUnregisterServer(), 0);
  EXPECT_EQ(Tree(), expected);
  // The folders were asked for before the entry was removed.
  EXPECT_EQ(desktop_.calls.front(), "CmGetCorePath(255)");
  EXPECT_EQ(desktop_.calls[1], "CmGetCreatorDirectory(KVRA,255)");
  EXPECT_EQ(desktop_.calls[2], "UmGetUserDirectory(100,255)");
  EXPECT_EQ(desktop_.calls.back(), "HsRefreshConduitInfo()");
}

TEST_F(RemovalTest, SeparatorsAreAddedOnlyWhereMissing) {
  desktop_.corePath = IncludeTrailingPathDelimiter(core_.string());
  // The core path and the first user folder already end in a separator, the second does not; both
  // forms must lead to the right folder.
  desktop_.users = {{0, 0, std::string("User1") + PathDelim}, {0, 0, "User2"}};
  std::vector<std::string> expected = TreeWithout({"User1", "User2"});
  RemoveConduitDirectories("KVRA");
  EXPECT_EQ(Tree(), expected);
}

TEST_F(RemovalTest, FoldersGoEvenWhenTheEntryIsNotRemoved) {
  desktop_.users = {{0, 0, "User2"}};
  desktop_.removeResult = 0;
  std::vector<std::string> expected = TreeWithout({"User2"});
  // The folders are deleted before the entry is removed, so a failed removal does not bring them
  // back; it only changes the answer and leaves out the refresh.
  EXPECT_EQ(static_cast<std::uint32_t>(DllUnregisterServer()), 0x80004005u);
  EXPECT_EQ(Tree(), expected);
  EXPECT_EQ(desktop_.refreshes, 0);
}

// Each case must be refused by the check and leave the disk as it was. Many would reach existing
// folders if simply joined: Core/User1/../User2 is another user's folder, and
// Core/User1/../../Core is the whole core folder.
TEST_F(RemovalTest, UnsafeAnswersTouchNothing) {
  struct Case {
    const char* name;
    std::string core;
    std::string user;
    std::string conduitFolder;
  };
  const std::string core = core_.string();
  const std::string up = std::string("..") + PathDelim;
  std::vector<Case> cases = {
      {"empty core path", "", "User1", "Default"},
      {"empty user folder", core, "", "Default"},
      {"empty conduit folder", core, "User1", ""},
      {"conduit folder is a dot", core, "User1", "."},
      {"conduit folder of separators", core, "User1", std::string(2, PathDelim)},
      {"user folder is a dot", core, ".", "User1"},
      {"user folder climbs out", core, up + "Core", "User1"},
      {"conduit folder climbs out", core, "User1", up + "User2"},
      {"conduit folder climbs twice", core, "User1", up + up + "Core"},
      {"absolute user folder", core, root_.string(), "Core"},
      {"absolute conduit folder", core, "User1", (core_ / "User2").string()},
  };
#if defined(_WIN32)
  // Only Windows reads "C:User1" as a path relative to the current folder of a drive, and "/" as a
  // second separator; elsewhere the first is an ordinary name.
  cases.push_back({"drive in user folder", core, "C:User1", "Default"});
  cases.push_back({"drive in conduit folder", core, "User1", "C:Default"});
  cases.push_back({"forward slashes climb out", core, "User1", "../User2"});
#endif
  for (const Case& c : cases) {
    // Taken anew for each case, so that one failing case does not make the later ones fail too.
    const std::vector<std::string> before = Tree();
    desktop_.corePath = c.core;
    desktop_.creatorDirectory = c.conduitFolder;
    desktop_.users = {{0, 0, c.user}};
    RemoveConduitDirectories("KVRA");
    EXPECT_EQ(Tree(), before) << c.name;
    EXPECT_FALSE(IsConduitFolderRemovable(c.core, c.user, c.conduitFolder)) << c.name;
  }
  // Counterpart to the refusals: plain names pass, and so does a user folder of two levels, even
  // though no such folder exists in the tree.
  EXPECT_TRUE(IsConduitFolderRemovable(core, "User1", "Default"));
  EXPECT_TRUE(IsConduitFolderRemovable(core, "Users" + std::string(1, PathDelim) + "1", "Default"));
}

TEST_F(RemovalTest, FailuresEndTheRemovalButNotTheUnregistration) {
  desktop_.users = {{0, 0, "User1"}};
  desktop_.creatorDirectoryResult = -1011;
  // The conduit folder query fails with -1011, so no folder may go, yet the entry is removed and
  // the answer is 0.
  const std::vector<std::string> before = Tree();
  EXPECT_EQ(DllUnregisterServer(), 0);
  EXPECT_EQ(Tree(), before);

  // A user whose ID cannot be read is passed over.
  desktop_.creatorDirectoryResult = 0;
  desktop_.users = {{-1, 0, "User1"}, {0, 0, "User2"}};
  std::vector<std::string> expected = TreeWithout({"User2"});
  RemoveConduitDirectories("KVRA");
  EXPECT_EQ(Tree(), expected);

  // Without the user data library the folders stay, and the entry still goes.
  UmGetUserCount.Clear();
  desktop_.calls.clear();
  EXPECT_EQ(DllUnregisterServer(), 0);
  EXPECT_EQ(desktop_.calls.back(), "HsRefreshConduitInfo()");

  // A core path that cannot be asked for at all ends the unregistration.
  CmGetCorePath.Clear();
  desktop_.calls.clear();
  // Differs from a core path query that merely answers an error code, after which the entry is
  // still removed: here the unbound call itself fails, and the entry stays.
  EXPECT_EQ(static_cast<std::uint32_t>(DllUnregisterServer()), 0x80004005u);
  EXPECT_TRUE(desktop_.calls.empty());
}
