// The picture of a window as a file.
#pragma once

#include <windows.h>

#include <string>

namespace forms {

// Saves what `window` shows on the screen, frame and all, as a 24-bit BMP file; false when the
// picture cannot be taken or the file cannot be written.
bool SaveWindowPicture(HWND window, const std::string& fileName);

}  // namespace forms
