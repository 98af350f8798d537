/*
 * Converts texts between code page 1252 and UTF-16. Both directions call the system twice, first
 * to measure the result and then to fill a string of that size.
 */
#include "os/win32/WindowsSupport.h"

namespace os {

namespace {

constexpr UINT kCodePage = 1252;

}  // namespace

std::wstring Wide(std::string_view text) {
  // The system refuses a source length of 0, so the empty text is answered here.
  if (text.empty()) return {};
  int length =
      MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int length = WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                      length, nullptr, nullptr);
  return narrow;
}

}  // namespace os
