#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

namespace {

// How a guarded scope is left.
enum class Exit { kNormally, kByFailure };

const char* NameOf(Exit exit) {
  return exit == Exit::kNormally ? "normally" : "by a failure";
}

// Leaves a scope that holds a `Guard` of `cleanup` as `exit` says, releasing the guard first when
// `release` is set; answers the message of the failure that left it, empty for none.
template <template <typename> class Guard>
std::string LeaveScope(Exit exit, const std::function<void()>& cleanup, bool release = false) {
  try {
    Guard<std::function<void()>> guard(cleanup);
    if constexpr (requires { guard.release(); }) {
      if (release) guard.release();
    }
    if (exit == Exit::kByFailure) throw Exception("the step failed");
  } catch (const Exception& failure) {
    return failure.Message();
  }
  return "";
}

TEST(ScopeGuard, ScopeExitRunsOnEveryExitAndScopeFailOnlyOnAFailure) {
  for (Exit exit : {Exit::kNormally, Exit::kByFailure}) {
    SCOPED_TRACE(NameOf(exit));
    int exitRuns = 0;
    int failRuns = 0;
    LeaveScope<scope_exit>(exit, [&] { ++exitRuns; });
    LeaveScope<scope_fail>(exit, [&] { ++failRuns; });
    EXPECT_EQ(exitRuns, 1);
    EXPECT_EQ(failRuns, exit == Exit::kByFailure ? 1 : 0);
  }
}

TEST(ScopeGuard, AReleasedScopeExitDoesNotRun) {
  for (Exit exit : {Exit::kNormally, Exit::kByFailure}) {
    SCOPED_TRACE(NameOf(exit));
    int runs = 0;
    LeaveScope<scope_exit>(
        exit, [&] { ++runs; }, true);
    EXPECT_EQ(runs, 0);
  }
}

TEST(ScopeGuard, AFailingCleanupNeverReplacesTheFailureInFlightNorLeavesTheDestructor) {
  const auto failingCleanup = [] { throw Exception("the cleanup failed"); };
  for (Exit exit : {Exit::kNormally, Exit::kByFailure}) {
    SCOPED_TRACE(NameOf(exit));
    const std::string expected = exit == Exit::kByFailure ? "the step failed" : "";
    EXPECT_EQ(LeaveScope<scope_exit>(exit, failingCleanup), expected);
    EXPECT_EQ(LeaveScope<scope_fail>(exit, failingCleanup), expected);
  }
}

// A scope that a destructor enters while a failure unwinds, and leaves normally.
struct UnwindingWitness {
  std::vector<std::string>& ran;
  ~UnwindingWitness() {
    scope_fail undo([this] { ran.push_back("undone"); });
    ran.push_back("done");
  }
};

TEST(ScopeGuard, AScopeLeftNormallyWhileAnotherFailureUnwindsIsNoFailure) {
  std::vector<std::string> ran;
  try {
    UnwindingWitness witness{ran};
    throw Exception("the step failed");
  } catch (const Exception&) {
  }
  EXPECT_EQ(ran, std::vector<std::string>{"done"});
}

TEST(DropFailure, RunsTheActionAndKeepsTheFirstFailureGoing) {
  int runs = 0;
  DropFailure([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  // Any failure whatsoever is dropped, also one outside the exception tree.
  EXPECT_NO_THROW(DropFailure([] { throw 42; }));
  try {
    try {
      throw Exception("the step failed");
    } catch (...) {
      DropFailure([] { throw Exception("the close failed"); });
      throw;
    }
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.Message(), "the step failed");
  }
}

}  // namespace
