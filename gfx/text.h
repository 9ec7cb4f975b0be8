#pragma once
// Measuring and drawing text in a named font.
//
// Strings are Windows-1252 bytes, as the payload stores them, and are
// converted here. A text is split into lines at CR, LF or CR LF (no word
// wrapping); its extent is the widest line by the number of lines times the
// font's line height. Drawing paints only the glyphs: the background stays.
// Font sizes are in points at the renderer's DPI (96 unless told).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/color.h"
#include "gfx/mask8.h"
#include "gfx/rect.h"

namespace lf {

// Style bits as items store them.
enum FontStyleBits : uint32_t {
  kFontUnderline = 1,
  kFontBold = 2,
  kFontItalic = 4,
  kFontStrikeOut = 8,
};

// Sizes outside 1..kMaxFontPoints are clamped into it.
constexpr int32_t kMaxFontPoints = 1000;

struct FontSpec {
  std::string name;  // Windows-1252; a missing font falls back to the closest installed one
  int32_t points = 10;
  uint32_t style = 0;  // FontStyleBits
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextExtent {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

std::u16string FromWindows1252(std::string_view bytes);

// Lines of a text; a break at the very end starts no further line, and an
// empty text has none.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// A font realised at one size, as the platform provides it. Characters
// below U+0020 have no glyph and no width.
class FontFace {
 public:
  virtual ~FontFace() = default;
  virtual int32_t LineHeight() const = 0;
  virtual int32_t Width(std::u16string_view line) = 0;
  // Adds the coverage of one line, its cell's top-left at (x, y) of
  // `coverage`, clipped to it; underline and strike-out included.
  virtual void Render(std::u16string_view line, bool antialias, Mask8& coverage, int32_t x,
                      int32_t y) = 0;
};

class FontSource {
 public:
  virtual ~FontSource() = default;
  // The face closest to `font` (points already clamped); throws
  // std::runtime_error when no font can be had at all.
  virtual std::unique_ptr<FontFace> Open(const FontSpec& font, int32_t dpi) = 0;
};

// GDI on Windows; fontconfig and FreeType elsewhere.
std::unique_ptr<FontSource> MakeSystemFontSource();

// Not thread-safe: one renderer per thread.
class TextRenderer {
 public:
  explicit TextRenderer(std::unique_ptr<FontSource> source = MakeSystemFontSource(),
                        int32_t dpi = 96);

  TextExtent Measure(const FontSpec& font, std::string_view text);
  // The lines of `text` from the top-left of `box` down, clipped to `box`,
  // in `colour` made opaque; glyph edges are not smoothed.
  void DrawText(Bitmap32& dst, Rect box, const FontSpec& font, std::string_view text,
                Color32 colour);
  // One anti-aliased line with its cell's top-left at (x, y); line breaks
  // draw nothing.
  void DrawTextAntialiased(Bitmap32& dst, int32_t x, int32_t y, const FontSpec& font,
                           std::string_view text, Color32 colour);

 private:
  FontFace& Face(const FontSpec& font);

  struct Cached {
    FontSpec spec;
    std::unique_ptr<FontFace> face;
  };
  std::unique_ptr<FontSource> source_;
  int32_t dpi_;
  std::vector<Cached> cache_;  // most recent last
};

}  // namespace lf
