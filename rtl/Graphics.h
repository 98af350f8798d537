// Colours, fonts and pictures of the form library.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/Classes.h"
#include "rtl/System.h"

// A picture that cannot be read: "Bitmap image is not valid".
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
  ~EInvalidGraphic() override;
};

// A resource that the module does not hold: "Resource %s not found".
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
  ~EResNotFound() override;
};

// A colour: red in the lowest byte, then green and blue; with the high bit set, the low byte is
// the index of one of the system's colours.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);

inline constexpr bool IsSystemColor(TColor color) noexcept {
  return color < 0;
}

// The colour named by an identifier ("clWhite"); false for an unknown one.
bool IdentToColor(std::string_view ident, TColor& color);

// Character sets of fonts.
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
bool IdentToCharset(std::string_view ident, std::uint8_t& charset);

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

bool IdentToFontStyle(std::string_view ident, TFontStyle& style);

// A font: face name, height in pixels (negative: the height of the characters without the
// leading, as the system takes it), colour, style and character set. A change is reported to
// OnChange.
class TFont : public TPersistent {
 public:
  TFont() = default;
  ~TFont() override;

  const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name);
  std::int32_t Height() const noexcept { return height_; }
  void SetHeight(std::int32_t height);
  TColor Color() const noexcept { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const noexcept { return style_; }
  void SetStyle(TFontStyles style);
  std::uint8_t Charset() const noexcept { return charset_; }
  void SetCharset(std::uint8_t charset);

  // Copies every attribute of another font, as one change.
  void Assign(const TPersistent& source) override;
  bool SameAs(const TFont& other) const noexcept;

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string name_ = "MS Sans Serif";
  std::int32_t height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  std::uint8_t charset_ = DEFAULT_CHARSET;
};

// A device-independent bitmap as the system keeps it in a module's resources: an info header
// (40 bytes), no colour table for 24 and 32 bits per pixel, then the rows of pixels, each padded
// to four bytes, bottom-up unless the height is negative.
class TBitmap : public TPersistent {
 public:
  TBitmap() = default;
  ~TBitmap() override;

  bool Empty() const noexcept { return dib_.empty(); }
  std::int32_t Width() const noexcept { return width_; }
  std::int32_t Height() const noexcept { return height_; }
  std::uint16_t BitsPerPixel() const noexcept { return bitsPerPixel_; }
  // The packed bitmap: info header and pixels.
  const std::string& Dib() const noexcept { return dib_; }

  // Takes a packed bitmap; one that is not a valid uncompressed 24- or 32-bit bitmap raises
  // EInvalidGraphic and leaves the bitmap as it was.
  void LoadFromDib(std::string_view dib);
  // Loads the bitmap resource of that name from a module's resources; raises EResNotFound when
  // they hold none (and when there are no resources at all).
  void LoadFromResourceName(TBitmapResources resources, const std::string& name);

  // The colour of a pixel, (0, 0) at the top left.
  TColor Pixel(std::int32_t x, std::int32_t y) const;

 private:
  std::string dib_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint16_t bitsPerPixel_ = 0;
  bool bottomUp_ = true;
  std::size_t pixelOffset_ = 0;
  std::size_t stride_ = 0;
};

// What a picture control shows. Its size is the bitmap's; a change is reported to OnChange.
class TPicture : public TPersistent {
 public:
  TPicture() = default;
  ~TPicture() override;

  const TBitmap& Bitmap() const noexcept { return bitmap_; }
  std::int32_t Width() const noexcept { return bitmap_.Width(); }
  std::int32_t Height() const noexcept { return bitmap_.Height(); }

  // As TBitmap::LoadFromResourceName.
  void LoadFromResourceName(TBitmapResources resources, const std::string& name);

  std::function<void()> OnChange;

 private:
  TBitmap bitmap_;
};
