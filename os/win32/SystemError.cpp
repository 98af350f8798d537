#include "os/SystemError.h"

#include <windows.h>

#include "rtl/SysUtils.h"

namespace os {

namespace {

// The codes of the HTTP functions (12000 to 12999) have their texts in their own library.
constexpr int kInternetErrorFirst = 12000;
constexpr int kInternetErrorLast = 12999;

std::string MessageText(DWORD flags, HMODULE module, DWORD code) {
  char buffer[512] = {};
  DWORD length = FormatMessageA(flags | FORMAT_MESSAGE_IGNORE_INSERTS, module, code, 0, buffer,
                                sizeof buffer, nullptr);
  while (length > 0 &&
         (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' ')) {
    --length;
  }
  return std::string(buffer, length);
}

// The texts of the HTTP functions' codes that a download meets, for a system whose library has
// no message table.
const char* HttpErrorText(int code) {
  switch (code) {
    case 12002:
      return "The operation timed out";
    case 12005:
      return "The URL is invalid";
    case 12007:
      return "The server name or address could not be resolved";
    case 12017:
      return "The operation was canceled";
    case 12029:
      return "A connection with the server could not be established";
    case 12030:
      return "The connection with the server was terminated abnormally";
    case 12152:
      return "The server returned an invalid or unrecognized response";
    default:
      return nullptr;
  }
}

}  // namespace

std::string SystemErrorText(int code) {
  DWORD value = static_cast<DWORD>(code);
  std::string text;
  if (code >= kInternetErrorFirst && code <= kInternetErrorLast) {
    HMODULE http = GetModuleHandleA("winhttp.dll");
    if (http != nullptr) text = MessageText(FORMAT_MESSAGE_FROM_HMODULE, http, value);
  }
  if (text.empty()) text = MessageText(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, value);
  if (text.empty() && HttpErrorText(code) != nullptr) text = HttpErrorText(code);
  if (text.empty()) text = Format("Error %d", {code});
  return text;
}

}  // namespace os
