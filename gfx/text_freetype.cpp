// Fonts off Windows: fontconfig picks the installed font closest to the
// requested name and style, FreeType draws it.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "gfx/text.h"

namespace lf {
namespace {

// Encodes each UTF-16 unit as one to three UTF-8 bytes for fontconfig; U+20AC becomes E2 82 AC. A
// NUL unit ends the output, since the family is passed on as a C string.
std::string Utf8Of(std::u16string_view s) {
  std::string out;
  for (const char16_t c : s) {
    if (c == 0) break;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {  // 1252 maps into the BMP outside the surrogates
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Owns the FreeType handle. Faces share it by shared pointer, so it is freed only after the source
// and every face from it are gone.
struct Library {
  FT_Library ft = nullptr;
  Library() {
    if (FT_Init_FreeType(&ft) != 0) throw std::runtime_error("FreeType cannot start");
  }
  ~Library() { FT_Done_FreeType(ft); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// The file and face index of the chosen font, with the weight and slant it actually has, which
// decide synthetic bold and slant.
struct Match {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// The best scalable font for the family and style, in fontconfig's order
// (its aliases turn unknown families such as Verdana into an installed
// sans-serif).
Match FindFont(const std::string& family, bool bold, bool italic) {
  // fontconfig is initialised once per process, even when faces are opened from several threads.
  static std::once_flag init;
  std::call_once(init, [] { FcInit(); });
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) throw std::bad_alloc();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Config and default substitution must fill the pattern before sorting, or aliases and defaults
  // would not apply.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Sorted closest first. The loop takes the first scalable font that has a file path and throws
  // when none has one.
  FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  Match match;
  for (int i = 0; set && i < set->nfont && match.file.empty(); ++i) {
    FcPattern* font = set->fonts[i];
    FcBool scalable = FcFalse;
    FcChar8* file = nullptr;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    match.file = reinterpret_cast<const char*>(file);
    // FC_INDEX picks the face inside a collection file; a getter that fails leaves the default.
    FcPatternGetInteger(font, FC_INDEX, 0, &match.index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &match.weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &match.slant);
  }
  if (set) FcFontSetDestroy(set);
  if (match.file.empty()) throw std::runtime_error("no scalable font is installed");
  return match;
}

// Converts 26.6 fixed point to whole pixels, rounded or ceiled: 96 (1.5 px) gives 2 and 2, and 65
// gives 1 and 2.
int32_t Round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }
int32_t Ceil26(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }

class FreeTypeFace final : public FontFace {
 public:
  // Matches, opens and sizes the font, then derives every metric that Width and Render use.
  FreeTypeFace(std::shared_ptr<Library> lib, const FontSpec& spec, int32_t dpi) : lib_(std::move(lib)) {
    const bool bold = spec.style & kFontBold, italic = spec.style & kFontItalic;
    const Match m = FindFont(Utf8Of(FromWindows1252(spec.name)), bold, italic);
    if (FT_New_Face(lib_->ft, m.file.c_str(), m.index, &face_) != 0) {
      throw std::runtime_error("cannot open font " + m.file);
    }
    // The size is the point size in 26.6 at dpi both ways. The face is freed here because a
    // throwing constructor runs no destructor.
    if (FT_Set_Char_Size(face_, 0, FT_F26Dot6{spec.points} * 64, static_cast<FT_UInt>(dpi),
                         static_cast<FT_UInt>(dpi)) != 0) {
      FT_Done_Face(face_);
      throw std::runtime_error("cannot size font " + m.file);
    }
    // Synthesis applies only where the matched font lacks the style: bold when it weighs less than
    // demibold, slant when it is upright.
    embolden_ = bold && m.weight < FC_WEIGHT_DEMIBOLD;
    oblique_ = italic && m.slant == FC_SLANT_ROMAN;
    underline_ = spec.style & kFontUnderline;
    strike_ = spec.style & kFontStrikeOut;

    // y_scale turns font units into 26.6 pixels through FT_MulFix.
    const FT_Fixed y_scale = face_->size->metrics.y_scale;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      // The Windows metrics, which is what GDI reports as the cell height.
      ascent_ = Ceil26(FT_MulFix(os2->usWinAscent, y_scale));
      descent_ = Ceil26(FT_MulFix(os2->usWinDescent, y_scale));
    } else {
      // Without usable OS/2 values, the scaled ascender and descender are used; the descender is
      // negative, hence the sign.
      ascent_ = Ceil26(face_->size->metrics.ascender);
      descent_ = Ceil26(-face_->size->metrics.descender);
    }
    // Both values are at least one pixel. FreeType gives the underline position negative below the
    // baseline, hence the flip.
    line_thickness_ = std::max(1, Round26(FT_MulFix(face_->underline_thickness, y_scale)));
    underline_offset_ = std::max(1, Round26(FT_MulFix(-face_->underline_position, y_scale)));
    // Without an OS/2 strike-out position, the bar sits at three tenths of the ascent: ascent 13
    // gives 3 pixels above the baseline.
    strike_offset_ = os2 && os2->yStrikeoutPosition > 0
                         ? Round26(FT_MulFix(os2->yStrikeoutPosition, y_scale))
                         : ascent_ * 3 / 10;
  }
  ~FreeTypeFace() override { FT_Done_Face(face_); }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  int32_t LineHeight() const override { return ascent_ + descent_; }

  // Sums rounded advances without kerning, skipping control characters and glyphs that fail to
  // load, and caps the total at INT32_MAX.
  int32_t Width(std::u16string_view line) override {
    int64_t pen = 0;
    for (const char16_t c : line) {
      if (c < 0x20 || !Load(c)) continue;
      pen += Round26(face_->glyph->advance.x);
    }
    return static_cast<int32_t>(std::min<int64_t>(pen, INT32_MAX));
  }

  void Render(std::u16string_view line, bool antialias, Mask8& coverage, int32_t x,
              int32_t y) override {
    // (x, y) is the cell's top-left, so the baseline lies ascent_ below it. The pen is 64-bit.
    const int64_t baseline = int64_t{y} + ascent_;
    int64_t pen = x;
    for (const char16_t c : line) {
      if (c < 0x20 || !Load(c)) continue;
      FT_GlyphSlot slot = face_->glyph;
      const int64_t advance = Round26(slot->advance.x);
      // A glyph whose pen lies more than a line height outside the mask is advanced without
      // rasterising. With width 100 and line height 20, pen 119 is drawn and 120 skipped.
      if (pen < coverage.width() + int64_t{LineHeight()} && pen + advance + LineHeight() > 0 &&
          FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        // bitmap_left and bitmap_top place the bitmap relative to the pen and the baseline.
        Blit(slot->bitmap, coverage, pen + slot->bitmap_left, baseline - slot->bitmap_top);
      }
      pen += advance;
    }
    // Bars run from the start x to the final pen, covering skipped glyphs too, and are centred on
    // their offset by half the thickness.
    if (underline_) Bar(coverage, x, pen, baseline + underline_offset_ - line_thickness_ / 2);
    if (strike_) Bar(coverage, x, pen, baseline - strike_offset_ - line_thickness_ / 2);
  }

 private:
  // Loads the glyph mapped to c and synthesises only outline glyphs; bitmap glyphs come back as
  // loaded.
  bool Load(char16_t c) {
    const FT_UInt glyph = FT_Get_Char_Index(face_, c);
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return false;
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    if (oblique_) FT_GlyphSlot_Oblique(face_->glyph);
    if (embolden_) FT_GlyphSlot_Embolden(face_->glyph);
    return true;
  }

  // Merges a rendered bitmap into the mask by maximum, clipped to the mask; pixel modes other than
  // mono and grey add nothing.
  static void Blit(const FT_Bitmap& bm, Mask8& coverage, int64_t left, int64_t top) {
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(left + bm.width, coverage.width());
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t y1 = std::min<int64_t>(top + bm.rows, coverage.height());
    for (int64_t yy = y0; yy < y1; ++yy) {
      const unsigned char* in = bm.buffer + (yy - top) * bm.pitch;
      uint8_t* out = coverage.row(static_cast<int32_t>(yy));
      for (int64_t xx = x0; xx < x1; ++xx) {
        const int64_t i = xx - left;
        // Mono rows pack eight pixels per byte, high bit first: pixel 10 is bit 5 of byte 1.
        const uint8_t v = mono ? ((in[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0) : in[i];
        out[xx] = std::max(out[xx], v);
      }
    }
  }

  // Fills line_thickness_ rows from top with full coverage, clipped to the mask.
  void Bar(Mask8& coverage, int64_t x0, int64_t x1, int64_t top) const {
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, coverage.width());
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t y1 = std::min<int64_t>(top + line_thickness_, coverage.height());
    for (int64_t yy = y0; yy < y1; ++yy) {
      for (int64_t xx = x0; xx < x1; ++xx) coverage.row(static_cast<int32_t>(yy))[xx] = 255;
    }
  }

  std::shared_ptr<Library> lib_;
  FT_Face face_ = nullptr;
  bool embolden_ = false, oblique_ = false, underline_ = false, strike_ = false;
  int32_t ascent_ = 0, descent_ = 0;
  int32_t line_thickness_ = 1, underline_offset_ = 1, strike_offset_ = 0;
};

class FreeTypeSource final : public FontSource {
 public:
  // Each call matches and opens a new face that shares this source's library.
  std::unique_ptr<FontFace> Open(const FontSpec& font, int32_t dpi) override {
    return std::make_unique<FreeTypeFace>(lib_, font, dpi);
  }

 private:
  std::shared_ptr<Library> lib_ = std::make_shared<Library>();
};

}  // namespace

std::unique_ptr<FontSource> MakeSystemFontSource() { return std::make_unique<FreeTypeSource>(); }

}  // namespace lf
