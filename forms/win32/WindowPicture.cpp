/*
 * Copies a window's pixels into a bitmap whose memory the program can read, then writes that
 * memory behind two headers. One BITMAPINFO header both creates the bitmap and goes into the file,
 * so the two agree on the row layout.
 */
#include "forms/win32/WindowPicture.h"

#include <cstdint>
#include <string_view>

#include "os/Files.h"
#include "os/win32/WindowsSupport.h"
#include "rtl/Classes.h"

namespace forms {

namespace {

using os::GdiObject;
using os::MemoryDc;
using os::NewFile;
using os::ScreenDc;

// The view points into the value itself, so it must not outlive it.
template <typename T>
std::string_view BytesOf(const T& value) {
  return std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::string& fileName) {
  RECT bounds;
  GetWindowRect(window, &bounds);
  int width = bounds.right - bounds.left;
  int height = bounds.bottom - bounds.top;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as the file keeps it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  ScreenDc screen(GetDC(nullptr));
  MemoryDc memory(CreateCompatibleDC(screen.Get()));
  void* bits = nullptr;
  GdiObject<HBITMAP> picture(
      CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!picture.Valid() || bits == nullptr) return false;

  // What the window has drawn, frame and all, from its own device context.
  HGDIOBJ old = SelectObject(memory.Get(), picture.Get());
  HDC drawn = GetWindowDC(window);
  BitBlt(memory.Get(), 0, 0, width, height, drawn, 0, 0, SRCCOPY);
  ReleaseDC(window, drawn);
  // GDI may batch the copy; flushing completes it before the pixels are read through bits.
  GdiFlush();
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(memory.Get(), old);

  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, stored as 16.
  auto stride = static_cast<std::uint32_t>((width * 3 + 3) & ~3);
  std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  // Pixels start right after both headers, at 14 + 40 = 54.
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + imageSize;
  info.bmiHeader.biSizeImage = imageSize;
  try {
    NewFile out(fileName);
    out.Write(BytesOf(file));
    out.Write(BytesOf(info.bmiHeader));
    out.Write(std::string_view(static_cast<const char*>(bits), imageSize));
    out.Close();
  } catch (const EFCreateError&) {
    return false;
  }
  return true;
}

}  // namespace forms
