// Silent deletion of files and folders.
#pragma once

#include <cstdint>
#include <string_view>

namespace os {

// Deletes the file or the folder with everything below it that `path` names, without asking,
// without any window and without undo (nothing goes to a recycle bin). Answers 0 on success and
// a nonzero code of the system on failure; never raises. A path that is empty, holds a zero
// character or a wildcard ("*", "?") names no single file or folder and is refused with a nonzero
// code before anything is touched.
std::int32_t DeleteTreeSilently(std::string_view path) noexcept;

}  // namespace os
