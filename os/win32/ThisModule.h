// The module that holds this code: the conduit library, or the program that links the code.
#pragma once

#include <windows.h>

namespace os {

inline HMODULE ThisModule() {
  static const char anchor = 0;
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          &anchor, &module)) {
    return nullptr;
  }
  return module;
}

}  // namespace os
