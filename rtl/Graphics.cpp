/*
 * Looks up identifiers of colours, character sets and font styles, holds font attributes, and
 * checks and reads packed bitmaps. A font setter that changes something stores the new value first
 * and then calls OnChange through Changed. A bitmap load by name fetches the resource bytes and
 * hands them to LoadFromDib, which validates the header and stores the offsets that Pixel computes
 * with. A picture passes its load on to its bitmap and reports it afterwards, so a load that
 * throws reports nothing.
 */
#include "rtl/Graphics.h"

#include <array>
#include <cstring>
#include <utility>

EInvalidGraphic::~EInvalidGraphic() = default;
EResNotFound::~EResNotFound() = default;

namespace {

constexpr std::array<std::pair<const char*, TColor>, 5> kColors{{
    {"clBlack", clBlack},
    {"clWhite", clWhite},
    {"clBtnFace", clBtnFace},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
}};

constexpr std::array<std::pair<const char*, std::uint8_t>, 2> kCharsets{{
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
}};

constexpr std::array<std::pair<const char*, TFontStyle>, 4> kFontStyles{{
    {"fsBold", TFontStyle::fsBold},
    {"fsItalic", TFontStyle::fsItalic},
    {"fsUnderline", TFontStyle::fsUnderline},
    {"fsStrikeOut", TFontStyle::fsStrikeOut},
}};

// Copies with memcpy because a field may lie at an address not aligned for T. The bytes are not
// swapped, so the result relies on a little-endian processor, and the caller must have checked
// that the field lies inside the bytes.
template <typename T>
T ReadLittleEndian(std::string_view bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

constexpr std::size_t kInfoHeaderSize = 40;

}  // namespace

bool IdentToColor(std::string_view ident, TColor& color) {
  return FindIdent(kColors, ident, color);
}

bool IdentToCharset(std::string_view ident, std::uint8_t& charset) {
  return FindIdent(kCharsets, ident, charset);
}

bool IdentToFontStyle(std::string_view ident, TFontStyle& style) {
  return FindIdent(kFontStyles, ident, style);
}

TFont::~TFont() = default;

void TFont::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  Changed();
}

void TFont::SetHeight(std::int32_t height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetCharset(std::uint8_t charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Changed();
}

// Writes the fields directly rather than through the setters, so that five differing attributes
// cause one OnChange, and an equal font causes none. A source that is not a font is left to the
// base class.
void TFont::Assign(const TPersistent& source) {
  const auto* font = dynamic_cast<const TFont*>(&source);
  if (font == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (SameAs(*font)) return;
  name_ = font->name_;
  height_ = font->height_;
  color_ = font->color_;
  style_ = font->style_;
  charset_ = font->charset_;
  Changed();
}

bool TFont::SameAs(const TFont& other) const noexcept {
  return name_ == other.name_ && height_ == other.height_ && color_ == other.color_ &&
         style_ == other.style_ && charset_ == other.charset_;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

TBitmap::~TBitmap() = default;

void TBitmap::LoadFromDib(std::string_view dib) {
  auto invalid = [] { return EInvalidGraphic("Bitmap image is not valid"); };
  if (dib.size() < kInfoHeaderSize) throw invalid();
  auto headerSize = ReadLittleEndian<std::uint32_t>(dib, 0);
  auto width = ReadLittleEndian<std::int32_t>(dib, 4);
  auto height = ReadLittleEndian<std::int32_t>(dib, 8);
  auto planes = ReadLittleEndian<std::uint16_t>(dib, 12);
  auto bits = ReadLittleEndian<std::uint16_t>(dib, 14);
  auto compression = ReadLittleEndian<std::uint32_t>(dib, 16);
  auto coloursUsed = ReadLittleEndian<std::uint32_t>(dib, 32);
  // Only what the library's own pictures are: uncompressed true-colour pixels.
  if (headerSize < kInfoHeaderSize || headerSize > dib.size() || planes != 1 ||
      (bits != 24 && bits != 32) || compression != 0 || width <= 0 || width > 0x4000 ||
      height == 0 || height < -0x4000 || height > 0x4000 || coloursUsed > 256) {
    throw invalid();
  }
  // The height is within 0x4000 either way by now, so negating it cannot overflow.
  std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
  // Rounds each row up to four bytes: 5 pixels of 24 bits take 15 bytes, 15 + 3 is 18, and the
  // mask gives 16.
  std::size_t stride = (static_cast<std::size_t>(width) * bits / 8 + 3) & ~std::size_t{3};
  std::size_t pixelOffset = headerSize + std::size_t{coloursUsed} * 4;
  // The first test keeps the subtraction from wrapping below zero. Dividing by the stride, which
  // is at least 4 for a positive width, counts the whole rows present.
  if (pixelOffset > dib.size() || (dib.size() - pixelOffset) / stride < rows) throw invalid();

  // Members change only after every check has passed, so a rejected bitmap leaves the old one
  // intact. Bytes after the last row are dropped.
  dib_.assign(dib.substr(0, pixelOffset + stride * rows));
  width_ = width;
  height_ = static_cast<std::int32_t>(rows);
  bitsPerPixel_ = bits;
  bottomUp_ = height > 0;
  pixelOffset_ = pixelOffset;
  stride_ = stride;
}

void TBitmap::LoadFromResourceName(TBitmapResources resources, const std::string& name) {
  // Absent resources and an unknown name both end as an empty view, and so as the same
  // EResNotFound.
  std::string_view dib = resources != nullptr ? resources(name) : std::string_view();
  if (dib.empty()) throw EResNotFound(Format("Resource %s not found", {name}));
  LoadFromDib(dib);
}

TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw EListError(Format("Pixel (%d, %d) is outside the bitmap", {x, y}));
  }
  // In a bottom-up bitmap 10 rows high, y = 0 is stored row 9.
  auto row = static_cast<std::size_t>(bottomUp_ ? height_ - 1 - y : y);
  std::size_t at = pixelOffset_ + row * stride_ + static_cast<std::size_t>(x) * bitsPerPixel_ / 8;
  // Without the unsigned cast, a byte above 127 could turn negative and spoil the other colours
  // when combined.
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(dib_[at + i]); };
  // Stored blue, green, red.
  return static_cast<TColor>(byte(2) | (byte(1) << 8) | (byte(0) << 16));
}

TPicture::~TPicture() = default;

void TPicture::LoadFromResourceName(TBitmapResources resources, const std::string& name) {
  bitmap_.LoadFromResourceName(resources, name);
  if (OnChange) OnChange();
}
