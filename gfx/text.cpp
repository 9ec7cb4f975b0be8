/*
 * Measures and draws text given as Windows-1252 bytes. Each call converts the bytes to UTF-16,
 * splits them into lines, and takes widths, line height and coverage from a FontFace. TextRenderer
 * keeps up to kFaceCacheSize faces opened from its FontSource, ordered from least to most recently
 * used. Drawing renders into a Mask8 sized to the visible area, then fills dst through it with the
 * colour made opaque.
 */
#include "gfx/text.h"

#include <algorithm>
#include <array>

#include "gfx/blend.h"

namespace lf {
namespace {

// Code points of bytes 0x80..0x9F; the five unassigned bytes map to the C1
// control of the same value, as Windows converts them.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr size_t kFaceCacheSize = 4;

int32_t ClampTo32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

FontSpec Clamped(const FontSpec& font) {
  FontSpec f = font;
  f.points = std::clamp(f.points, 1, kMaxFontPoints);
  // Only the four known style bits are kept, so specs that differ in other bits share one cached
  // face.
  f.style &= kFontUnderline | kFontBold | kFontItalic | kFontStrikeOut;
  return f;
}

}  // namespace

// Bytes 0x80..0x9F come from the table; every other byte keeps its value as the code point, as in
// Latin-1.
std::u16string FromWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(b >= 0x80 && b <= 0x9F ? kHigh1252[b - 0x80] : static_cast<char16_t>(b));
  }
  return out;
}

// CR, LF and CR LF each end a line and are dropped. A break at the very end adds no empty line:
// "a", LF, "b", LF gives two lines, a lone LF gives one empty line, and empty text gives none. The
// views point into text.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TextRenderer::TextRenderer(std::unique_ptr<FontSource> source, int32_t dpi)
    : source_(std::move(source)), dpi_(dpi > 0 ? dpi : 96) {}

FontFace& TextRenderer::Face(const FontSpec& font) {
  const FontSpec spec = Clamped(font);
  auto it = std::find_if(cache_.begin(), cache_.end(),
                         [&](const Cached& c) { return c.spec == spec; });
  if (it == cache_.end()) {
    // A hit is rotated to the back and a miss is appended there, after dropping the front entry
    // when the cache is full, so the front is always the least recently used face.
    if (cache_.size() == kFaceCacheSize) cache_.erase(cache_.begin());
    cache_.push_back(Cached{spec, source_->Open(spec, dpi_)});
  } else if (it + 1 != cache_.end()) {
    std::rotate(it, it + 1, cache_.end());
  }
  return *cache_.back().face;
}

TextExtent TextRenderer::Measure(const FontSpec& font, std::string_view text) {
  const std::u16string wide = FromWindows1252(text);
  const auto lines = SplitLines(wide);
  if (lines.empty()) return {};
  FontFace& face = Face(font);
  int32_t width = 0;
  for (const auto line : lines) width = std::max(width, face.Width(line));
  // The height is the line height times the line count, taken in 64 bits and saturated at
  // INT32_MAX; an empty text returns a zero extent before any face is opened.
  const int64_t height = int64_t{face.LineHeight()} * static_cast<int64_t>(lines.size());
  return {width, static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX))};
}

void TextRenderer::DrawText(Bitmap32& dst, Rect box, const FontSpec& font, std::string_view text,
                            Color32 colour) {
  const Rect clip = Intersect(box, dst.bounds());
  if (clip.empty()) return;
  const std::u16string wide = FromWindows1252(text);
  const auto lines = SplitLines(wide);
  if (lines.empty()) return;
  FontFace& face = Face(font);
  const int64_t line_height = face.LineHeight();
  Mask8 coverage(clip.width(), clip.height());
  for (size_t i = 0; i < lines.size(); ++i) {
    // Line i's top is taken relative to the mask; a line starting below it ends the loop, since
    // later lines lie lower still, and one ending above it is skipped.
    const int64_t top = int64_t{box.top} - clip.top + line_height * static_cast<int64_t>(i);
    if (top >= coverage.height()) break;
    if (top + line_height <= 0) continue;
    face.Render(lines[i], false, coverage, ClampTo32(int64_t{box.left} - clip.left),
                static_cast<int32_t>(top));
  }
  // OR-ing 0xFF000000 forces full alpha whatever alpha bits the caller passed.
  FillMasked(dst, clip.left, clip.top, coverage, colour | 0xFF000000u);
}

void TextRenderer::DrawTextAntialiased(Bitmap32& dst, int32_t x, int32_t y, const FontSpec& font,
                                       std::string_view text, Color32 colour) {
  const std::u16string line = FromWindows1252(text);
  if (line.empty() || dst.empty()) return;
  FontFace& face = Face(font);
  // Ink may reach beyond the advance box (italics, accents): allow a line
  // height of slack on every side.
  const int64_t h = face.LineHeight();
  const int64_t w = face.Width(line);
  // With x = 10, y = 20, h = 16 and w = 50, the unclipped area is (-6, 4, 76, 52). x - h is
  // computed in 64 bits because h is int64_t, and ClampTo32 saturates the result.
  const Rect area = Intersect(Rect{ClampTo32(x - h), ClampTo32(y - h), ClampTo32(x + w + h),
                                   ClampTo32(y + 2 * h)},
                              dst.bounds());
  if (area.empty()) return;
  Mask8 coverage(area.width(), area.height());
  face.Render(line, true, coverage, ClampTo32(int64_t{x} - area.left),
              ClampTo32(int64_t{y} - area.top));
  FillMasked(dst, area.left, area.top, coverage, colour | 0xFF000000u);
}

}  // namespace lf
