/*
 * Exercises the conduit component and the free functions a HotSync host calls, which locate the
 * component through a registry of singletons. The fixture registers one named component and
 * records log entries in a fake log; tests assign OnExecConduit, call OpenConduit, then compare
 * the result and the entries. Only one instance per class may be registered, so tests that build
 * their own first reset the fixture's. DefaultCreatorID, SyncYieldCycles and LogAddEntry live
 * outside the component, so changes to them are not undone by freeing it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "conduit/hskPalmComp.h"
#include "palmdb/hskPalmDb.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskSyncMgr.h"
#include "tests/support/FakeHotSyncLog.h"

namespace {

// A component of a class of its own, registered under its own name.
class TDerivedPalmComponent : public ThskPalmComponent {
 public:
  // The name passed to the base constructor is the registration key. It must differ from
  // "ThskPalmComponent" for the lookup by class name to tell the two apart.
  explicit TDerivedPalmComponent(TComponent* owner)
      : ThskPalmComponent(owner, "TDerivedPalmComponent") {}
};

class PalmComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component_ = std::make_unique<ThskPalmComponent>(nullptr);
    component_->SetConduitName("KavorandaVuzoz");
  }

  // Declared before component_ and therefore destroyed after it, so the fake log outlives the
  // component that writes to it.
  FakeHotSyncLog log_;
  std::unique_ptr<ThskPalmComponent> component_;
};

}  // namespace

TEST_F(PalmComponentTest, SecondInstanceIsRefusedAndTheFirstStaysRegistered) {
  try {
    // The constructor throws on the duplicate. Cleaning up the half-built second object must not
    // remove the first one's registration, which the lookup below confirms.
    ThskPalmComponent second(nullptr);
    FAIL();
  } catch (const EhskSingletonError& e) {
    EXPECT_EQ(e.Message(), "The class \"ThskPalmComponent\" has already been instantiated");
  }
  EXPECT_EQ(&GetPalmComponent(), component_.get());
  component_.reset();
  try {
    GetPalmComponent();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The ThskPalmComponent could not be found");
  }
}

TEST_F(PalmComponentTest, OwnerFreesTheComponentAndItsRegistration) {
  component_.reset();
  {
    TComponent owner(nullptr);
    // No delete is needed: the owner frees it when the block ends, and its destructor removes the
    // registration.
    auto* owned = new ThskPalmComponent(&owner);
    EXPECT_EQ(&GetPalmComponent(), owned);
  }
  EXPECT_EQ(FindSingleton("thskpalmcomponent"), nullptr);
}

TEST_F(PalmComponentTest, DerivedClassIsRegisteredUnderItsOwnName) {
  component_.reset();
  TDerivedPalmComponent derived(nullptr);
  // Lookup ignores case. GetPalmComponent still fails, because it asks for the base class name,
  // while GetPalmConduitName answers with an empty string instead of throwing.
  EXPECT_EQ(FindSingleton("TDERIVEDPALMCOMPONENT"), &derived);
  EXPECT_THROW(GetPalmComponent(), Exception);
  EXPECT_EQ(GetPalmConduitName(), "");
}

TEST_F(PalmComponentTest, DesignTimeInstancesAreNotRegistered) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  // The component takes the designing state from its owner. That exempts it from registration, so
  // no duplicate error is raised although the fixture's component exists.
  auto* designed = new ThskPalmComponent(&designer);
  EXPECT_TRUE(designed->Designing());
  EXPECT_EQ(&GetPalmComponent(), component_.get());
}

TEST_F(PalmComponentTest, ConstructionGivesTheDefaults) {
  // Emptied beforehand so that the last check can tell whether construction wrote its own "STRT"
  // into it.
  DefaultCreatorID = "";
  component_.reset();
  ThskPalmComponent fresh(nullptr);
  EXPECT_EQ(fresh.Version(), 256);
  EXPECT_EQ(fresh.ConduitVersion(), "1.0");
  EXPECT_EQ(fresh.Priority(), 2);
  EXPECT_EQ(fresh.Directory(), "Default");
  EXPECT_EQ(fresh.CreatorID(), "STRT");
  EXPECT_EQ(fresh.ConduitName(), "");
  EXPECT_FALSE(fresh.SyncLogOpen());
  // Only the setter touches the tables' default creator ID.
  EXPECT_EQ(DefaultCreatorID, "");
}

TEST_F(PalmComponentTest, ConduitVersionIsValidated) {
  struct Case {
    const char* text;
    std::uint16_t version;
    const char* readBack;
  };
  for (const Case& c :
       {Case{"1.0", 256, "1.0"}, Case{"1.05", 261, "1.5"}, Case{"255.255", 65535, "255.255"},
        Case{"0.0", 0, "0.0"}, Case{"$10.x1", 4097, "16.1"}}) {
    // The version is major * 256 + minor: "1.05" is 256 + 5 = 261 and reads back as "1.5", since
    // the minor part is a number and loses its leading zero. "$" and "x" introduce hexadecimal, so
    // "$10.x1" is 16 * 256 + 1 = 4097.
    component_->SetConduitVersion(c.text);
    EXPECT_EQ(component_->Version(), c.version) << c.text;
    EXPECT_EQ(component_->ConduitVersion(), c.readBack) << c.text;
  }
  component_->SetConduitVersion("1.0");
  // Exactly two parts are required, each from 0 to 255. A rejected string must leave the version
  // at 1.0, which is restored just above because the last accepted case left 16.1.
  for (const char* bad : {"1", "1.", ".5", "1.2.3", "256.0", "-1.0", "1.256", "a.b", ""}) {
    try {
      component_->SetConduitVersion(bad);
      FAIL() << bad;
    } catch (const ERegisterError& e) {
      EXPECT_EQ(e.Message(), "The specified version string was invalid");
    }
    EXPECT_EQ(component_->Version(), 256) << bad;
  }
}

TEST_F(PalmComponentTest, PriorityAndCreatorIdAreValidated) {
  component_->SetPriority(0);
  component_->SetPriority(4);
  for (std::int32_t bad : {-1, 5}) {
    try {
      component_->SetPriority(bad);
      FAIL();
    } catch (const ERegisterError& e) {
      EXPECT_EQ(e.Message(), "The priority must be in the range 0 to 4");
    }
  }
  EXPECT_EQ(component_->Priority(), 4);

  // Spaces count towards the four characters and are kept. The setter also updates
  // DefaultCreatorID, and a rejected value must leave both unchanged.
  component_->SetCreatorID("K A ");
  EXPECT_EQ(component_->CreatorID(), "K A ");
  EXPECT_EQ(DefaultCreatorID, "K A ");
  for (const char* bad : {"KVR", "KVRAX", ""}) {
    try {
      component_->SetCreatorID(bad);
      FAIL();
    } catch (const ERegisterError& e) {
      EXPECT_EQ(e.Message(), "The Creator ID must be four characters long");
    }
  }
  EXPECT_EQ(component_->CreatorID(), "K A ");
  EXPECT_EQ(DefaultCreatorID, "K A ");
}

TEST_F(PalmComponentTest, OpenConduitWithoutHandlerAnswersZeroAndLogsNothing) {
  EXPECT_EQ(OpenConduit(nullptr, nullptr), 0);
  EXPECT_TRUE(log_.Entries().empty());
}

TEST_F(PalmComponentTest, OpenConduitResultsAndTheComponentsEndEntries) {
  struct Case {
    const char* name;
    bool writesStart;
    std::function<void()> fail;  // empty: returns normally
    std::int32_t result;
    std::vector<LogEntry> entries;
  };
  // Entry 19 opens the log; the component adds 20 after a normal return or 21 after a failure, but
  // only if 19 was written. EAbort and the thrown 42 add no end entry. A sync error returns its
  // own code, the other failures -1.
  const std::vector<Case> cases = {
      {"returns after start", true, {}, 0, {{"", 19, 0}, {"KavorandaVuzoz", 20, 0}}},
      {"returns without start", false, {}, 0, {}},
      {"Exception after start",
       true,
       [] { throw Exception("x"); },
       -1,
       {{"", 19, 0}, {"KavorandaVuzoz", 21, 0}}},
      {"Exception without start", false, [] { throw Exception("x"); }, -1, {}},
      {"EAbort after start", true, [] { throw EAbort("x"); }, -1, {{"", 19, 0}}},
      {"sync error after start",
       true,
       [] { throw EPalmSyncError(16387); },
       16387,
       {{"", 19, 0}, {"KavorandaVuzoz", 21, 0}}},
      {"sync error without start", false, [] { throw EPalmSyncError(-1007); }, -1007, {}},
      {"out of memory after start",
       true,
       [] { throw std::bad_alloc(); },
       -1,
       {{"", 19, 0}, {"KavorandaVuzoz", 21, 0}}},
      {"standard library failure after start",
       true,
       [] { throw std::length_error("x"); },
       -1,
       {{"", 19, 0}, {"KavorandaVuzoz", 21, 0}}},
      {"not an Exception", true, [] { throw 42; }, -1, {{"", 19, 0}}},
  };
  for (const Case& c : cases) {
    log_.Clear();
    // Every case starts from a closed log: an abort leaves the flag set on purpose.
    component_->AddLogEntry("reset", 20, false);
    // Drops the "reset" entry itself, so only the entries of this run are compared.
    log_.Clear();
    component_->OnExecConduit = [&c](const ThskSyncProperties*) {
      if (c.writesStart) HotSyncLog("", 19, false);
      if (c.fail) c.fail();
    };
    EXPECT_EQ(OpenConduit(nullptr, nullptr), c.result) << c.name;
    EXPECT_EQ(log_.Entries(), c.entries) << c.name;
  }
}

TEST_F(PalmComponentTest, AStartEntryLeftOpenByAnAbortIsClosedByTheNextRun) {
  // The next run writes no start entry of its own; the component ends the one still open.
  struct Case {
    const char* name;
    std::function<void()> next;  // the next run's handler
    std::int32_t result;
    std::vector<LogEntry> entries;
    bool stillOpen;
  };
  const std::vector<Case> cases = {
      {"returns", [] {}, 0, {{"KavorandaVuzoz", 20, 0}}, false},
      {"fails", [] { throw Exception("x"); }, -1, {{"KavorandaVuzoz", 21, 0}}, false},
      {"aborts again", [] { throw EAbort("x"); }, -1, {}, true},
  };
  for (const Case& c : cases) {
    // Closes the log explicitly, so each case begins alike whatever the one before left open.
    component_->AddLogEntry("reset", 20, false);
    component_->OnExecConduit = [](const ThskSyncProperties*) {
      HotSyncLog("", 19, false);
      throw EAbort("cancelled");
    };
    EXPECT_EQ(OpenConduit(nullptr, nullptr), -1) << c.name;
    EXPECT_TRUE(component_->SyncLogOpen()) << c.name;
    log_.Clear();
    // The handler writes nothing, so an end entry here can come only from the flag kept since the
    // aborted run. A second abort leaves that flag set again.
    component_->OnExecConduit = [&c](const ThskSyncProperties*) { c.next(); };
    EXPECT_EQ(OpenConduit(nullptr, nullptr), c.result) << c.name;
    EXPECT_EQ(log_.Entries(), c.entries) << c.name;
    EXPECT_EQ(component_->SyncLogOpen(), c.stillOpen) << c.name;
  }
}

TEST_F(PalmComponentTest, DerivedFromEAbortIsAnOrdinaryFailure) {
  // Only EAbort itself is treated as a silent abort. A class derived from it gets the failure
  // entry 21, so matching by base class would break this.
  class EMyAbort : public EAbort {
   public:
    using EAbort::EAbort;
  };
  component_->OnExecConduit = [](const ThskSyncProperties*) {
    HotSyncLog("", 19, false);
    throw EMyAbort("x");
  };
  EXPECT_EQ(OpenConduit(nullptr, nullptr), -1);
  EXPECT_EQ(log_.Entries().back(), (LogEntry{"KavorandaVuzoz", 21, 0}));
}

TEST_F(PalmComponentTest, HandlerReceivesTheHostsRecordAndTheProgressCallbackForTheCall) {
  // Static, because the captureless lambdas below can then reach them. They are cleared first
  // since they would survive a repeated run of the test.
  static std::vector<std::string> progress;
  static std::vector<std::uint16_t> yields;
  progress.clear();
  yields.clear();
  SyncYieldCycles = [](std::uint16_t ms) -> std::int32_t {
    yields.push_back(ms);
    return 0;
  };
  TProgressProc callback = [](const char* text) { progress.emplace_back(text); };
  // Serves purely as a recognisable address. The record must be passed through without being read,
  // as no real ThskSyncProperties lies behind it.
  const auto* record = reinterpret_cast<const ThskSyncProperties*>(&progress);
  const ThskSyncProperties* seen = nullptr;
  component_->OnExecConduit = [&](const ThskSyncProperties* props) {
    seen = props;
    EXPECT_EQ(component_->ProgressProc(), callback);
    // During the call, showing progress sends the text to the host's callback and yields once with
    // the value 1. Afterwards the callback is reset to null, so later text is stored without a
    // call or a yield.
    component_->ShowProgress("a meio");
  };
  EXPECT_EQ(OpenConduit(callback, record), 0);
  EXPECT_EQ(seen, record);
  EXPECT_EQ(progress, std::vector<std::string>{"a meio"});
  EXPECT_EQ(yields, std::vector<std::uint16_t>{1});
  EXPECT_EQ(component_->ProgressProc(), nullptr);
  // Outside a HotSync only the text is kept.
  component_->ShowProgress("fora");
  EXPECT_EQ(component_->ProgressText(), "fora");
  EXPECT_EQ(progress.size(), 1u);
  SyncYieldCycles.Clear();
}

TEST_F(PalmComponentTest, AddLogEntryPassesTheFlagAndTracksTheStartEntry) {
  component_->AddLogEntry("linha", -1, true);
  component_->AddLogEntry("", 19, false);
  EXPECT_TRUE(component_->SyncLogOpen());
  component_->AddLogEntry("outra", 7, false);
  EXPECT_TRUE(component_->SyncLogOpen());
  component_->AddLogEntry("fim", 21, false);
  EXPECT_FALSE(component_->SyncLogOpen());
  // The flag true is recorded as -1 and false as 0. Entry 7 leaves the open state alone; 21 ends
  // it.
  EXPECT_EQ(log_.Entries(), (std::vector<LogEntry>{
                                {"linha", -1, -1}, {"", 19, 0}, {"outra", 7, 0}, {"fim", 21, 0}}));
}

TEST_F(PalmComponentTest, HotSyncLogReplacesEveryFailure) {
  LogAddEntry.Clear();  // the log library is not bound
  try {
    HotSyncLog("x", -1, false);
    FAIL();
  } catch (const EhskSingletonError& e) {
    // The message is the same as when no component exists, so callers cannot tell the two failures
    // apart by it.
    EXPECT_EQ(e.Message(), "The singleton derived class was not found");
  }
  EXPECT_FALSE(component_->SyncLogOpen());
}

TEST_F(PalmComponentTest, HotSyncLogWithoutComponent) {
  component_.reset();
  try {
    HotSyncLog("x", -1, false);
    FAIL();
  } catch (const EhskSingletonError& e) {
    EXPECT_EQ(e.Message(), "The singleton derived class was not found");
  }
}

TEST_F(PalmComponentTest, GetConduitNameTruncates) {
  char buffer[16];
  std::memset(buffer, 'z', sizeof buffer);
  // A size of 8 leaves room for seven characters and the terminator, and the byte after them keeps
  // its 'z'. Size 0 has no room even for the terminator and gives -1.
  EXPECT_EQ(GetConduitName(buffer, 8), 0);
  EXPECT_STREQ(buffer, "Kavoran");
  EXPECT_EQ(buffer[8], 'z');
  EXPECT_EQ(GetConduitName(buffer, 16), 0);
  EXPECT_STREQ(buffer, "KavorandaVuzoz");
  EXPECT_EQ(GetConduitName(buffer, 0), -1);
  EXPECT_EQ(GetConduitVersion(), 256u);
}

TEST_F(PalmComponentTest, GetConduitInfoChecksInOrder) {
  std::uint32_t input[2] = {1, 80};
  std::uint32_t badInput[2] = {1, 81};
  char out[32];
  std::uint32_t capacity = sizeof out;
  std::uint32_t four = 4;
  std::uint32_t eight = 8;

  // The failing calls combine faults to fix the order: null output 4209, null size 4215, unknown
  // kind 4208, null input 4212, then an input whose second word is not 80, 4213.
  EXPECT_EQ(GetConduitInfo(7, nullptr, nullptr, &capacity), 4209);
  EXPECT_EQ(GetConduitInfo(0, nullptr, out, nullptr), 4215);
  EXPECT_EQ(GetConduitInfo(7, nullptr, out, &capacity), 4208);
  EXPECT_EQ(GetConduitInfo(0, nullptr, out, &capacity), 4212);
  EXPECT_EQ(GetConduitInfo(0, badInput, out, &capacity), 4213);
  EXPECT_EQ(GetConduitInfo(0, input, out, &capacity), 0);
  EXPECT_STREQ(out, "KavorandaVuzoz");
  EXPECT_EQ(capacity, sizeof out);
  // Five bytes hold four characters and the terminator. The name is cut without an error and the
  // size is not updated.
  std::uint32_t small = 5;
  EXPECT_EQ(GetConduitInfo(0, input, out, &small), 0);
  EXPECT_STREQ(out, "Kavo");
  EXPECT_EQ(small, 5u);

  std::uint32_t value = 7;
  // Kinds 1 and 2 accept a null input, but kind 1 refuses a size of eight where four is accepted.
  EXPECT_EQ(GetConduitInfo(1, nullptr, &value, &eight), 4211);
  EXPECT_EQ(GetConduitInfo(1, nullptr, &value, &four), 0);
  EXPECT_EQ(value, 0x10000000u);
  EXPECT_EQ(GetConduitInfo(2, nullptr, &value, &four), 0);
  EXPECT_EQ(value, 0u);

  component_.reset();
  // A missing component is reported before any argument is examined: the unknown kind and three
  // null pointers still give 1.
  EXPECT_EQ(GetConduitInfo(7, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(GetConduitVersion(), 0u);
  EXPECT_EQ(GetConduitName(out, sizeof out), -1);
  EXPECT_EQ(OpenConduit(nullptr, nullptr), -1);
}

TEST(ConduitModuleFileName, NamesThisModule) {
  std::string name = ConduitModuleFileName();
  // Only part of the name is compared, as the folder and extension depend on the platform. No
  // component is needed for this call.
  EXPECT_NE(name.find("test_conduit"), std::string::npos) << name;
}
