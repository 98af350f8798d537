#include "os/Locale.h"

#include <windows.h>

#include <climits>

namespace os {

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  int sizeA = a.size() > INT_MAX ? INT_MAX : static_cast<int>(a.size());
  int sizeB = b.size() > INT_MAX ? INT_MAX : static_cast<int>(b.size());
  int result =
      CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), sizeA, b.data(), sizeB);
  return result == 0 ? 0 : result - CSTR_EQUAL;
}

}  // namespace os
