// Text comparison of the user's default locale.
#pragma once

#include <string>
#include <string_view>

namespace os {

// Compares two code page 1252 texts without regard to letter case: below 0, 0 or above 0.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);

// The sort key of a text for that comparison: two texts compare equal exactly when their keys
// are equal byte for byte. A text compared with many others is keyed once, and each key is then
// compared or hashed without asking the locale again.
std::string SortKeyIgnoreCase(std::string_view text);

}  // namespace os
