// The message of the failure that a call raises, for comparing it with the system's own text.
#pragma once

#include <exception>
#include <string>

template <typename Fn>
std::string MessageOf(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}
