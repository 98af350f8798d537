#include "os/Locale.h"

#include <windows.h>

#include <climits>

namespace os {

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  // An empty view may hold no address, which the system function refuses.
  const char* textA = a.empty() ? "" : a.data();
  const char* textB = b.empty() ? "" : b.data();
  int sizeA = a.size() > INT_MAX ? INT_MAX : static_cast<int>(a.size());
  int sizeB = b.size() > INT_MAX ? INT_MAX : static_cast<int>(b.size());
  int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, textA, sizeA, textB, sizeB);
  if (result == 0) {
    // The comparison failed: only texts of the same bytes count as equal.
    int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
  }
  return result - CSTR_EQUAL;
}

}  // namespace os
