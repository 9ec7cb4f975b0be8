/*
 * Checks the text helpers and TextRenderer in three stages: Windows-1252 decoding and line
 * splitting as pure functions, then a fake FontSource whose faces draw fixed 7-by-12 blocks so
 * that measuring, clipping and colouring can be checked pixel by pixel, then a default-constructed
 * renderer against the installed fonts with loose bounds. The fake source records every font and
 * DPI it is asked to open, so a test can count the faces the renderer creates and see the sizes
 * that reach them. The fixture gives the source to the renderer and keeps a raw pointer to inspect
 * it.
 */
#include "gfx/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lf {
namespace {

TEST(Text, Windows1252BecomesUnicode) {
  // Bytes below 0x80 and from 0xA0 up keep their value as a code point, while 0x80 to 0x9F go
  // through the code page's table; an unassigned byte such as 0x81 comes through as U+0081.
  const std::u16string s = FromWindows1252("A\x80\x81\x92\x9F\xA0\xE9\xFF");
  EXPECT_EQ(s, (std::u16string{u'A', 0x20AC, 0x0081, 0x2019, 0x0178, 0x00A0, 0x00E9, 0x00FF}));
}

TEST(Text, LinesSplitAtCrLfAndBoth) {
  struct Case {
    std::u16string_view text;
    std::vector<std::u16string_view> lines;
  };
  // A lone CR, a lone LF and a CR LF pair each end a line, so "\r\r\n" is two breaks with an empty
  // line between them. One trailing break adds no empty last line and empty text gives no lines,
  // while "\n\r" gives two empty lines because LF followed by CR is not a pair.
  const Case cases[] = {
      {u"", {}},
      {u"A", {u"A"}},
      {u"A\r\nB", {u"A", u"B"}},
      {u"A\rB\nC", {u"A", u"B", u"C"}},
      {u"A\n\nB", {u"A", u"", u"B"}},
      {u"A\r\r\nB", {u"A", u"", u"B"}},
      {u"A\r\n", {u"A"}},
      {u"\r\n", {u""}},
      {u"\n\r", {u"", u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
}

// A font whose every printable character is a 7-pixel cell with a block of
// ink in it, 12 pixels per line: layout can be checked exactly.
class BlockFace final : public FontFace {
 public:
  explicit BlockFace(const FontSpec& font) : spec_(font) {}
  int32_t LineHeight() const override { return 12; }
  int32_t Width(std::u16string_view line) override {
    // Only characters from U+0020 up get a cell, so "Hi\r\n" is 14 pixels wide; Render skips the
    // same control characters.
    return 7 * static_cast<int32_t>(std::count_if(line.begin(), line.end(), [](char16_t c) { return c >= 0x20; }));
  }
  // Ink covers columns x+1 to x+5 and rows y+2 to y+9 of each cell. The value 255 without
  // antialiasing and 200 with it lets a test tell which path the renderer took, and pixels outside
  // the mask's bounds are skipped.
  void Render(std::u16string_view line, bool antialias, Mask8& coverage, int32_t x, int32_t y) override {
    for (const char16_t c : line) {
      if (c < 0x20) continue;
      for (int32_t yy = y + 2; yy < y + 10; ++yy)
        for (int32_t xx = x + 1; xx < x + 6; ++xx)
          if (coverage.bounds().Contains(xx, yy)) coverage.row(yy)[xx] = antialias ? 200 : 255;
      x += 7;
    }
  }
  FontSpec spec_;
};

class BlockSource final : public FontSource {
 public:
  // Each request is logged before the face is made, so the vectors' sizes count the faces the
  // renderer opened and hold the clamped size and DPI it passed.
  std::unique_ptr<FontFace> Open(const FontSpec& font, int32_t dpi) override {
    opened.push_back(font);
    dpis.push_back(dpi);
    return std::make_unique<BlockFace>(font);
  }
  std::vector<FontSpec> opened;
  std::vector<int32_t> dpis;
};

// The renderer owns the source through the unique_ptr, and the raw pointer is used only while that
// renderer, a member of the same fixture, is alive.
struct Fixture {
  BlockSource* source = new BlockSource;
  // 120 is the DPI handed to every Open call, checked through dpis[0].
  TextRenderer text{std::unique_ptr<FontSource>(source), 120};
};

TEST(TextRenderer, MeasuresEveryLine) {
  Fixture f;
  const FontSpec font{"Verdana", 12, 0};
  // Five printable characters at 7 pixels each give 35 on one 12-pixel line.
  EXPECT_EQ(f.text.Measure(font, "Hello"), (TextExtent{35, 12}));
  // The text splits at CR LF and at the lone CR: the widest line, "there", sets 35, and three
  // lines give 36.
  EXPECT_EQ(f.text.Measure(font, "Hi\r\nthere\rall"), (TextExtent{35, 36}));
  // Empty text has no lines, so neither a width nor a line height is counted.
  EXPECT_EQ(f.text.Measure(font, ""), (TextExtent{0, 0}));
  EXPECT_EQ(f.text.Measure(font, "A"), (TextExtent{7, 12}));
  // One face serves every call with the same font; sizes are clamped.
  f.text.Measure(FontSpec{"Verdana", 0, 0}, "x");
  f.text.Measure(FontSpec{"Verdana", 90000, 0}, "x");
  // The sizes 12, 0 and 90000 open three faces in all, so the four earlier calls with one font
  // reused the first. Size 0 reaches the source as 1 and 90000 as kMaxFontPoints.
  ASSERT_EQ(f.source->opened.size(), 3u);
  EXPECT_EQ(f.source->opened[1].points, 1);
  EXPECT_EQ(f.source->opened[2].points, kMaxFontPoints);
  EXPECT_EQ(f.source->dpis[0], 120);
}

TEST(TextRenderer, DrawTextPaintsOpaqueColourInsideItsBoxOnly) {
  Fixture f;
  Bitmap32 dst(40, 40);
  dst.Fill(0x00102030u);
  const Rect box{3, 4, 17, 22};  // two cells wide, one and a half lines high
  // Text starts at the box's corner, and "abc" is cut after two cells. The second line starts at y
  // 16, so its ink rows 18 to 25 are clipped to 18 to 21 by the box's bottom at 22.
  f.text.DrawText(dst, box, FontSpec{"x", 10, 0}, "abc\nde", 0x000000FFu);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      // Position inside the 7-by-12 cell grid anchored at the box's corner; remainders for pixels
      // outside the box never matter because Contains is tested first.
      const int32_t cx = (x - box.left) % 7, cy = (y - box.top) % 12;
      const bool ink = box.Contains(x, y) && cx >= 1 && cx < 6 && cy >= 2 && cy < 10;
      // Every pixel is either untouched background, which keeps its zero alpha, or the text colour
      // made fully opaque, with no partial coverage on this path.
      ASSERT_EQ(dst.GetPixel(x, y), ink ? 0xFF0000FFu : 0x00102030u) << x << "," << y;
    }
}

TEST(TextRenderer, AntialiasedLineSitsAtItsPointAndIgnoresBreaks) {
  Fixture f;
  Bitmap32 dst(30, 20);
  dst.Fill(0xFF000000u);
  // Drawing starts at one point rather than in a box, and the CR LF does not start a new line.
  f.text.DrawTextAntialiased(dst, -3, 5, FontSpec{"x", 10, 0}, "a\r\nb", 0x00FFFFFFu);
  // "ab" on one line from x = -3: cells at -3 and 4.
  const Color32 ink = 0xFF000000u | 0x00C8C8C8u;  // coverage 200 of white over black
  // Coverage 200 of white over black gives 0xC8 in each channel. The first cell's ink spans x -2
  // to 2 and rows 7 to 14, so (0,7) is its clipped top-left ink.
  EXPECT_EQ(dst.GetPixel(0, 7), ink);
  // (5,14) is the bottom-left ink pixel of the second cell, which starts at x 4.
  EXPECT_EQ(dst.GetPixel(5, 14), ink);
  EXPECT_EQ(dst.GetPixel(9, 7), ink);
  // Column 10 lies in the gap after the second cell's ink, which covers x 5 to 9.
  EXPECT_EQ(dst.GetPixel(10, 7), 0xFF000000u);
  // Row 6 is just above the ink rows, which begin two rows below y.
  EXPECT_EQ(dst.GetPixel(5, 6), 0xFF000000u);
  EXPECT_EQ(dst.GetPixel(12, 7), 0xFF000000u);  // no third cell
}

// The installed fonts, through the platform's renderer.
class SystemText : public ::testing::Test {
 protected:
  // A default-constructed renderer; the checks that use it rely on bounds and ratios because glyph
  // shapes depend on the installed fonts.
  TextRenderer text;

  // Bounding box of the pixels that differ from the background.
  static Rect Ink(const Bitmap32& b, Color32 background) {
    // The rectangle starts inverted, so the first differing pixel sets all four sides, and a
    // bitmap with no ink returns a rectangle whose right edge is not past its left.
    Rect r{b.width(), b.height(), 0, 0};
    for (int32_t y = 0; y < b.height(); ++y)
      for (int32_t x = 0; x < b.width(); ++x)
        if (b.GetPixel(x, y) != background) {
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
        }
    return r;
  }
};

TEST_F(SystemText, MissingFontsFallBackAndSizesScale) {
  // Doubling the point size should roughly double both width and height, within a quarter.
  const TextExtent small = text.Measure(FontSpec{"Verdana", 10, 0}, "Hello, world");
  const TextExtent large = text.Measure(FontSpec{"Verdana", 20, 0}, "Hello, world");
  // An unknown family name must still give a non-zero width, so some fallback face is used.
  const TextExtent nowhere = text.Measure(FontSpec{"No Such Font 1234", 10, 0}, "Hello, world");
  EXPECT_GT(small.width, 40);
  EXPECT_GT(small.height, 10);  // 10 points at 96 DPI is 13.3 pixels of em
  EXPECT_LT(small.height, 25);
  EXPECT_NEAR(double(large.width) / small.width, 2.0, 0.25);
  EXPECT_NEAR(double(large.height) / small.height, 2.0, 0.25);
  EXPECT_GT(nowhere.width, 0);
  // "A" gives the line height; two lines give twice it.
  const TextExtent a = text.Measure(FontSpec{"Verdana", 10, 0}, "A");
  EXPECT_EQ(text.Measure(FontSpec{"Verdana", 10, 0}, "A\r\nA").height, 2 * a.height);
  // One short line is as tall as one long line: height depends on the count of lines, not on their
  // content.
  EXPECT_EQ(a.height, small.height);
}

TEST_F(SystemText, StylesChangeTheInk) {
  const std::string words = "Mixed Words";
  const TextExtent plain_size = text.Measure(FontSpec{"Verdana", 16, 0}, words);
  // Bold glyphs are wider, so the same words measure wider.
  EXPECT_GT(text.Measure(FontSpec{"Verdana", 16, kFontBold}, words).width, plain_size.width);

  auto draw = [&](uint32_t style) {
    Bitmap32 b(300, 60);
    b.Fill(0xFF000000u);
    // The box is the whole bitmap, and white is given with zero alpha, which the drawing makes
    // opaque.
    text.DrawText(b, b.bounds(), FontSpec{"Verdana", 16, style}, words, 0x00FFFFFFu);
    return b;
  };
  const Bitmap32 plain = draw(0);
  const Rect ink = Ink(plain, 0xFF000000u);
  ASSERT_FALSE(ink.empty());
  // Ink stays within the measured height from the top of the box.
  EXPECT_LE(ink.bottom, plain_size.height);
  // Unsmoothed drawing uses only the text colour.
  for (int32_t y = 0; y < plain.height(); ++y)
    for (int32_t x = 0; x < plain.width(); ++x)
      ASSERT_TRUE(plain.GetPixel(x, y) == 0xFF000000u || plain.GetPixel(x, y) == 0xFFFFFFFFu);

  // Underline and strike-out each add a full-width bar.
  auto bar_rows = [&](const Bitmap32& b) {
    // A row counts as a bar when almost every pixel across the plain text's ink is full white. Two
    // edge columns are left out and one more missing pixel is allowed, for bars a little shorter
    // than the glyphs.
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < b.height(); ++y) {
      int32_t n = 0;
      for (int32_t x = ink.left; x < ink.right - 2; ++x) n += b.GetPixel(x, y) == 0xFFFFFFFFu;
      if (n >= ink.width() - 3) rows.push_back(y);
    }
    return rows;
  };
  // Plain text has no such row, so any bar found later comes from the style.
  EXPECT_TRUE(bar_rows(plain).empty());
  const auto under = bar_rows(draw(kFontUnderline));
  const auto strike = bar_rows(draw(kFontStrikeOut));
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(strike.empty());
  EXPECT_GT(under.front(), strike.back());  // underline below, strike-out through the middle
  // Italic only has to change some pixel.
  EXPECT_NE(draw(kFontItalic), plain);
}

TEST_F(SystemText, AntialiasedTextHasSoftEdgesInItsColour) {
  Bitmap32 b(200, 50);
  b.Fill(0xFF000000u);
  // An empty family name is accepted and still draws.
  text.DrawTextAntialiased(b, 10, 10, FontSpec{"", 14, 0}, "Soft edges", 0x0000FF00u);
  int partial = 0, full = 0;
  for (int32_t y = 0; y < b.height(); ++y)
    for (int32_t x = 0; x < b.width(); ++x) {
      const Color32 p = b.GetPixel(x, y);
      // The green byte is masked out: every pixel keeps full alpha and zero red and blue, so
      // coverage only scales the colour over black.
      ASSERT_EQ(p & 0xFFFF00FFu, 0xFF000000u);  // only green, always opaque
      const uint32_t g = GreenOf(p);
      partial += g > 0 && g < 255;
      full += g == 255;
    }
  // More than 20 pixels each of partial and of full coverage show that edges are blended and not
  // thresholded.
  EXPECT_GT(partial, 20);
  EXPECT_GT(full, 20);
  const Rect ink = Ink(b, 0xFF000000u);
  // Ink starts no earlier than the given point and ends within one line's height below it.
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + text.Measure(FontSpec{"", 14, 0}, "A").height);
}

TEST_F(SystemText, EmptyTextAndOffBitmapDrawingChangeNothing) {
  Bitmap32 b(50, 20);
  b.Fill(0xFF336699u);
  const Bitmap32 before = b;
  text.DrawText(b, b.bounds(), FontSpec{"Verdana", 10, 0}, "", 0xFFFFFFFFu);
  text.DrawText(b, Rect{60, 0, 100, 20}, FontSpec{"Verdana", 10, 0}, "x", 0xFFFFFFFFu);
  text.DrawTextAntialiased(b, 0, -400, FontSpec{"Verdana", 10, 0}, "x", 0xFFFFFFFFu);
  text.DrawTextAntialiased(b, 0, 0, FontSpec{"Verdana", 10, 0}, "", 0xFFFFFFFFu);
  // Bitmap equality compares every pixel, so any stray write fails here.
  EXPECT_EQ(b, before);
}

}  // namespace
}  // namespace lf
