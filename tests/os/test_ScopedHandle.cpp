#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "os/ScopedHandle.h"

namespace {

// Handles are numbers, 0 holds none; a negative one fails to close. Every close is logged.
struct LoggedTraits {
  using Handle = int;
  static Handle Invalid() noexcept { return 0; }
  static bool Close(Handle handle) noexcept {
    Closed().push_back(handle);
    return handle > 0;
  }
  static std::vector<int>& Closed() {
    static std::vector<int> closed;
    return closed;
  }
};
using Logged = os::ScopedHandle<LoggedTraits>;

}  // namespace

TEST(ScopedHandle, ClosesEachHandleOnceAndNothingItGaveUp) {
  std::vector<int>& closed = LoggedTraits::Closed();
  closed.clear();
  {
    Logged none;
    EXPECT_FALSE(none.Valid());
    EXPECT_TRUE(none.Close());

    Logged first(1);
    Logged moved(std::move(first));
    EXPECT_FALSE(first.Valid());  // NOLINT(bugprone-use-after-move): a moved handle holds none
    EXPECT_EQ(moved.Get(), 1);
    Logged second(2);
    second = std::move(moved);  // closes 2, takes 1
    EXPECT_EQ(second.Get(), 1);
    second.Reset(3);  // closes 1
    EXPECT_EQ(closed, (std::vector<int>{2, 1}));

    // A failed close is reported, and the handle is given up all the same.
    Logged failing(-4);
    EXPECT_FALSE(failing.Close());
    EXPECT_FALSE(failing.Valid());
    EXPECT_TRUE(failing.Close());

    Logged released(5);
    EXPECT_EQ(released.Release(), 5);
    EXPECT_FALSE(released.Valid());
  }
  EXPECT_EQ(closed, (std::vector<int>{2, 1, -4, 3}));
}
