// What the harnesses share: a property that does not hold stops the fuzzer with a message
// (libFuzzer keeps the input that made it fail).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

[[noreturn]] inline void FuzzFail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void FuzzCheck(bool holds, std::string_view what) {
  if (!holds) FuzzFail(what);
}
