// Text comparison of the user's default locale.
#pragma once

#include <string_view>

namespace os {

// Compares two code page 1252 texts without regard to letter case: below 0, 0 or above 0.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);

}  // namespace os
