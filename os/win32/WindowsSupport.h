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
struct HttpHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return WinHttpCloseHandle(handle) != FALSE; }
};
using HttpHandle = ScopedHandle<HttpHandleTraits>;

// An open key of the registry.
struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle key) noexcept { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using RegistryKey = ScopedHandle<RegistryKeyTraits>;

// A drawing object: a bitmap, a brush, a font.
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle object) noexcept { return DeleteObject(object) != FALSE; }
};
template <typename T>
using GdiObject = ScopedHandle<GdiObjectTraits<T>>;

// A device context made in memory (CreateCompatibleDC).
struct MemoryDcTraits {
  using Handle = HDC;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle dc) noexcept { return DeleteDC(dc) != FALSE; }
};
using MemoryDc = ScopedHandle<MemoryDcTraits>;

// The device context of the whole screen (GetDC of no window).
struct ScreenDcTraits {
  using Handle = HDC;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle dc) noexcept { return ReleaseDC(nullptr, dc) != 0; }
};
using ScreenDc = ScopedHandle<ScreenDcTraits>;

}  // namespace os
