// What the Windows implementation of the OS layer shares: the kinds of handle that close
// themselves (os/ScopedHandle.h), and the code page 1252 texts of the system's wide-character
// functions. A file is held as os/FilesSystem.h says, on both targets.
#pragma once

#include <windows.h>
// windows.h first: the HTTP client's header needs its types.
#include <winhttp.h>

#include <string>
#include <string_view>

#include "os/ScopedHandle.h"

namespace os {

// A code page 1252 text in UTF-16, and back; the system's wide-character functions take and give
// such texts whatever the system's own code page is. A character that code page 1252 lacks
// becomes the system's replacement for it.
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// A handle of the HTTP client: a session, a connection or a request.
inline bool CloseHttpHandle(HINTERNET handle) noexcept {
  return WinHttpCloseHandle(handle) != FALSE;
}
using HttpHandle = NullableHandle<HINTERNET, &CloseHttpHandle>;

// An open key of the registry.
inline bool CloseRegistryKey(HKEY key) noexcept {
  return RegCloseKey(key) == ERROR_SUCCESS;
}
using RegistryKey = NullableHandle<HKEY, &CloseRegistryKey>;

// A drawing object: a bitmap, a brush, a font.
inline bool DeleteGdiObject(HGDIOBJ object) noexcept {
  return DeleteObject(object) != FALSE;
}
template <typename T>
using GdiObject = NullableHandle<T, &DeleteGdiObject>;

// A device context made in memory (CreateCompatibleDC).
inline bool DeleteMemoryDc(HDC dc) noexcept {
  return DeleteDC(dc) != FALSE;
}
using MemoryDc = NullableHandle<HDC, &DeleteMemoryDc>;

// The device context of the whole screen (GetDC of no window).
inline bool ReleaseScreenDc(HDC dc) noexcept {
  return ReleaseDC(nullptr, dc) != 0;
}
using ScreenDc = NullableHandle<HDC, &ReleaseScreenDc>;

}  // namespace os
