// Resources built into the module that holds this code (the conduit library, or the program
// that links the code).
#pragma once

#include <string_view>

namespace os {

// The bitmap resource of that name (compared without regard to letter case) as a packed
// device-independent bitmap: its info header, colour table and pixels, without a file header.
// Empty when the module holds no such bitmap.
std::string_view FindBitmapResource(std::string_view name);

}  // namespace os
