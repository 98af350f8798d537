#include "os/Shell.h"

#include <windows.h>
// windows.h first: the shell's header needs its types.
#include <shellapi.h>

#include <string>

namespace os {

std::int32_t DeleteTreeSilently(std::string_view path) noexcept {
  // The shell would read a wildcard as a pattern and a zero character as the end of the name.
  if (path.empty() || path.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos) {
    return ERROR_INVALID_NAME;
  }
  try {
    // The source list: one name, ended by two zero characters.
    std::string from(path);
    from.push_back('\0');
    from.push_back('\0');
    SHFILEOPSTRUCTA operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.pTo = nullptr;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;  // $0414, no undo
    operation.lpszProgressTitle = nullptr;
    return SHFileOperationA(&operation);
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace os
