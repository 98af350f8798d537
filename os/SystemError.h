// The operating system's own text for an error code.
#pragma once

#include <string>

namespace os {

// The system's text for an error code (an errno value on the Linux twin, a GetLastError code on
// Windows, where the codes of the HTTP functions are looked up in their own library), without
// a line end; "Error N" when the system has no text for it.
std::string SystemErrorText(int code);

}  // namespace os
