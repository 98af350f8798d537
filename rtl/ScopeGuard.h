// Cleanups that run when a scope ends, and the dropping of a failure that must not replace the
// one already under way.
//
// The rule they keep: when a step has failed and a cleanup runs after it (a table closed, an
// update bracket ended, a change undone), the step's failure is the one that goes on; a failure
// of the cleanup is dropped. Neither guard lets anything out of its destructor.
//
// The guards follow the names of the standard library's proposed scope guards.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

// Runs `action` and drops any failure it raises: for a step whose failure must not replace the
// failure under way, or whose failure changes nothing for the caller.
template <typename Action>
void DropFailure(Action&& action) noexcept {
  try {
    std::forward<Action>(action)();
  } catch (...) {  // dropped: that is what this function is for
  }
}

// Runs its function when the scope ends, however it is left, unless it has been released. A
// failure of the function is dropped.
template <typename Function>
class scope_exit {
  static_assert(std::is_nothrow_move_constructible_v<Function>,
                "a guard that could fail while it is made would leave its cleanup undone");

 public:
  explicit scope_exit(Function function) noexcept : function_(std::move(function)) {}
  ~scope_exit() {
    if (active_) DropFailure(function_);
  }
  scope_exit(const scope_exit&) = delete;
  scope_exit& operator=(const scope_exit&) = delete;

  // From now on the function does not run.
  void release() noexcept { active_ = false; }

 private:
  Function function_;
  bool active_ = true;
};

// Runs its function only when the scope is left by a failure: the undoing of what the failed
// steps had done. A failure of the function is dropped, so the failure that left the scope goes
// on.
template <typename Function>
class scope_fail {
 public:
  explicit scope_fail(Function function) noexcept
      : exit_(OnFailure{std::move(function), std::uncaught_exceptions()}) {}

 private:
  struct OnFailure {
    Function function;
    // The failures already in flight when the guard was made (it may be made while one
    // unwinds): the scope is left by a failure when there are more.
    int failuresInFlight;
    void operator()() {
      if (std::uncaught_exceptions() > failuresInFlight) function();
    }
  };
  scope_exit<OnFailure> exit_;
};
