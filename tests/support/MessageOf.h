// The message of the failure that an action raises, for comparing it with the text it must be.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>

#include "rtl/SysUtils.h"

// The message of the exception of class E (any failure by default) that `action` raises; an
// exception of another class goes on through. When nothing is raised, the test fails and the
// text is "(no error)".
template <typename E = std::exception, typename Fn>
std::string MessageOf(Fn&& action) {
  try {
    action();
  } catch (const E& e) {
    if constexpr (std::is_base_of_v<Exception, E>) {
      return e.Message();
    } else {
      return e.what();
    }
  }
  ADD_FAILURE() << "nothing was raised";
  return "(no error)";
}
