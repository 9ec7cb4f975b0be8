// Fonts on Windows: GDI realises the font, measures lines and draws each one
// white on black into a DIB section, whose grey levels become the coverage
// that the portable side paints in the text colour (so the alpha bytes GDI
// leaves behind never reach a picture).

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "gfx/text.h"

namespace lf {
namespace {

// Drops characters below U+0020 so that GDI neither measures nor draws them; face names pass
// through here as well.
std::wstring Printable(std::u16string_view line) {
  std::wstring out;
  out.reserve(line.size());
  for (const char16_t c : line) {
    if (c >= 0x20) out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

class GdiFace final : public FontFace {
 public:
  // A memory DC and both fonts are made up front. Any failure frees what exists before throwing,
  // since a throwing constructor runs no destructor.
  GdiFace(const FontSpec& spec, int32_t dpi) {
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) throw std::runtime_error("cannot create a device context for text");
    std::wstring face = Printable(FromWindows1252(spec.name));
    // The face name is cut to fit LOGFONT's buffer along with its terminator.
    face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
    // A negative height requests character height, not cell height: 10 points at 96 DPI gives
    // -MulDiv(10, 96, 72) = -13.
    const int height = -MulDiv(spec.points, dpi, 72);
    const DWORD quality[2] = {NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY};
    for (int i = 0; i < 2; ++i) {
      fonts_[i] = CreateFontW(height, 0, 0, 0, (spec.style & kFontBold) ? FW_BOLD : FW_NORMAL,
                              (spec.style & kFontItalic) ? TRUE : FALSE,
                              (spec.style & kFontUnderline) ? TRUE : FALSE,
                              (spec.style & kFontStrikeOut) ? TRUE : FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, quality[i],
                              DEFAULT_PITCH | FF_DONTCARE, face.c_str());
      if (!fonts_[i]) {
        Release();
        throw std::runtime_error("cannot create the font");
      }
    }
    // The unsmoothed font stays selected between calls, so metrics and Width always use it; the
    // DC's own font is kept for Release.
    old_font_ = SelectObject(dc_, fonts_[0]);
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc_, &tm)) {
      Release();
      throw std::runtime_error("cannot read the font's metrics");
    }
    // tmHeight is the whole cell, ascent plus descent.
    height_ = tm.tmHeight;
  }
  ~GdiFace() override { Release(); }
  GdiFace(const GdiFace&) = delete;
  GdiFace& operator=(const GdiFace&) = delete;

  int32_t LineHeight() const override { return height_; }

  int32_t Width(std::u16string_view line) override {
    const std::wstring text = Printable(line);
    SIZE size{};
    if (text.empty() || !GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size)) {
      return 0;
    }
    return size.cx;
  }

  void Render(std::u16string_view line, bool antialias, Mask8& coverage, int32_t x,
              int32_t y) override {
    const std::wstring text = Printable(line);
    // Only the band of the line's cell is drawn.
    const int32_t top = std::max(y, 0);
    // The band is computed in 64 bits and clipped to the mask; nothing is drawn when it is empty.
    const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + height_, coverage.height()));
    if (text.empty() || top >= bottom || coverage.width() == 0) return;
    const int32_t w = coverage.width(), h = bottom - top;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The DIB spans the mask's full width but only the band's rows; drawing at y - top maps the
    // cell into band coordinates.
    HBITMAP dib = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) throw std::runtime_error("cannot create a bitmap for text");
    // The DIB starts black, so only glyph pixels gain coverage.
    std::memset(bits, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const HGDIOBJ old_bitmap = SelectObject(dc_, dib);
    SelectObject(dc_, fonts_[antialias ? 1 : 0]);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkMode(dc_, TRANSPARENT);
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    TextOutW(dc_, x, y - top, text.data(), static_cast<int>(text.size()));
    // Batched GDI drawing must finish before the bits are read.
    GdiFlush();
    const auto* px = static_cast<const uint8_t*>(bits);
    for (int32_t row = 0; row < h; ++row) {
      uint8_t* out = coverage.row(top + row);
      const uint8_t* in = px + static_cast<size_t>(row) * static_cast<size_t>(w) * 4;
      // Byte 1 of each BGRA pixel, the green channel, is the coverage; merging by maximum keeps
      // coverage that earlier lines added.
      for (int32_t col = 0; col < w; ++col) out[col] = std::max(out[col], in[4 * col + 1]);
    }
    // Selecting the unsmoothed font and the old bitmap again leaves the DC as Width expects before
    // the DIB is deleted.
    SelectObject(dc_, fonts_[0]);
    SelectObject(dc_, old_bitmap);
    DeleteObject(dib);
  }

 private:
  // Each handle is nulled after it is freed, so a second call frees nothing.
  void Release() {
    if (dc_ && old_font_) SelectObject(dc_, old_font_);
    for (HFONT& f : fonts_) {
      if (f) DeleteObject(f);
      f = nullptr;
    }
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
  }

  HDC dc_ = nullptr;
  HFONT fonts_[2] = {nullptr, nullptr};  // unsmoothed, anti-aliased
  HGDIOBJ old_font_ = nullptr;
  int32_t height_ = 0;
};

class GdiSource final : public FontSource {
 public:
  std::unique_ptr<FontFace> Open(const FontSpec& font, int32_t dpi) override {
    return std::make_unique<GdiFace>(font, dpi);
  }
};

}  // namespace

std::unique_ptr<FontSource> MakeSystemFontSource() { return std::make_unique<GdiSource>(); }

}  // namespace lf
