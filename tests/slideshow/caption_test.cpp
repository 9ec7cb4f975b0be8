/*
 * Tests caption placement and drawing. CaptionRect places a measured text extent by position and
 * margin, and DrawCaption fills a background box unless transparent, then draws a black shadow one
 * pixel down and right before the text, through a CaptionTextEngine. DrawItemCaption draws the
 * caption of one item of a list, and SplitCaptionLines breaks text into lines. FakeText returns
 * fixed extents and records each drawing call in order, so the tests can check rectangles,
 * colours, fonts and order; the last test uses the real RendererCaptionText.
 */
#include "slideshow/caption.h"

#include "slideshow/caption_text.h"
#include "slideshow/item_caption.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace lf {
namespace {

// Measures every text as the extent it was given (and "A" as one line) and
// records every drawing call.
class FakeText : public CaptionTextEngine {
 public:
  struct Call {
    std::string kind;  // "text" or "line"
    std::string font;
    Rect rect;  // for lines: top-left only
    std::string text;
    Color32 color;
  };

  // Every text except "A" measures 200 × 20; "A" measures 12 × 16, which gives multi-line captions
  // a line height of 16.
  TextExtent extent{200, 20};
  TextExtent letter{12, 16};
  std::vector<Call> calls;

  TextExtent Measure(const FontSpec&, std::string_view text) override {
    return text == "A" ? letter : extent;
  }
  void DrawText(Bitmap32&, const FontSpec& font, Rect rect, std::string_view text,
                Color32 color) override {
    calls.push_back({"text", font.name, rect, std::string(text), color});
  }
  void DrawLine(Bitmap32&, const FontSpec& font, int32_t x, int32_t y, std::string_view line,
                Color32 color) override {
    // A line is recorded as an empty rectangle at its starting point.
    calls.push_back({"line", font.name, Rect{x, y, x, y}, std::string(line), color});
  }
};

constexpr TextExtent kScreen{1024, 768};

TEST(CaptionRect, SevenPositionsFromTheMeasuredExtent) {
  struct Case {
    int32_t position, margin;
    Rect expected;
  } cases[] = {
      {0, 0, {5, 5, 205, 25}},          {1, 0, {819, 5, 1019, 25}},
      {2, 10, {412, 15, 612, 35}},      {3, 0, {5, 743, 205, 763}},
      {4, 0, {819, 743, 1019, 763}},    {5, 0, {412, 743, 612, 763}},
      {6, 0, {412, 374, 612, 394}},     {7, 0, {412, 374, 612, 394}},
      {-1, 30, {412, 374, 612, 394}},   {4, -5, {824, 748, 1024, 768}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionRect({200, 20}, kScreen, c.margin, c.position), c.expected) << c.position;
  }
}

TEST(DrawCaption, BoxTextAndShadowOfASingleLine) {
  FakeText text;
  Bitmap32 frame(1024, 768);
  Caption c;
  c.text = "Hello";
  c.text_color = 0x0000FF;  // red
  c.back_color = 0x00FF00;  // green
  c.position = 4;
  c.shadow = true;
  DrawCaption(frame, c, kScreen, text);

  // The box reaches 5 pixels around the text rectangle (819, 743, 1019, 763).
  const Color32 green = Argb(255, 0, 255, 0);
  EXPECT_EQ(frame.GetPixel(814, 738), green);
  EXPECT_EQ(frame.GetPixel(1023, 767), green);
  // The pixels just left of and above the box stay untouched.
  EXPECT_EQ(frame.GetPixel(813, 738), 0u);
  EXPECT_EQ(frame.GetPixel(814, 737), 0u);

  ASSERT_EQ(text.calls.size(), 2u);
  EXPECT_EQ(text.calls[0].kind, "text");
  // The black shadow comes first, one pixel right and down from the text rectangle.
  EXPECT_EQ(text.calls[0].rect, (Rect{820, 744, 1020, 764}));
  EXPECT_EQ(text.calls[0].color, kBlack32);
  EXPECT_EQ(text.calls[1].rect, (Rect{819, 743, 1019, 763}));
  // 0x0000FF in 0x00BBGGRR order is red once converted to ARGB.
  EXPECT_EQ(text.calls[1].color, Argb(255, 255, 0, 0));
  EXPECT_EQ(text.calls[1].text, "Hello");
  // With no font name set, the caption is drawn in Verdana.
  EXPECT_EQ(text.calls[1].font, "Verdana");
}

TEST(DrawCaption, MultiLineWithShadowDrawsEachLineAfterItsShadow) {
  FakeText text;
  Bitmap32 frame(1024, 768);
  Caption c;
  // A CR LF pair makes one line break.
  c.text = "A\r\nB";
  c.font_name = "Arial";
  c.text_color = 0xFFFFFF;
  c.position = 0;
  c.transparent = true;
  c.multi_line = true;
  c.shadow = true;
  DrawCaption(frame, c, kScreen, text);

  struct Expected {
    int32_t x, y;
    const char* line;
    Color32 color;
  } expected[] = {
      {6, 6, "A", kBlack32}, {5, 5, "A", kWhite32}, {6, 22, "B", kBlack32}, {5, 21, "B", kWhite32},
  };
  ASSERT_EQ(text.calls.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(text.calls[i].kind, "line");
    EXPECT_EQ(text.calls[i].font, "Arial");
    EXPECT_EQ(text.calls[i].rect.left, expected[i].x) << i;
    EXPECT_EQ(text.calls[i].rect.top, expected[i].y) << i;
    EXPECT_EQ(text.calls[i].text, expected[i].line) << i;
    EXPECT_EQ(text.calls[i].color, expected[i].color) << i;
  }
  // Transparent: no box.
  EXPECT_TRUE(frame == Bitmap32(1024, 768));
}

TEST(DrawCaption, EmptyTextDrawsNothing) {
  FakeText text;
  Bitmap32 frame(64, 64);
  Caption c;
  c.back_color = 0xFFFFFF;
  DrawCaption(frame, c, kScreen, text);
  EXPECT_TRUE(text.calls.empty());
  // Empty text draws neither text nor box, even with a back colour set.
  EXPECT_TRUE(frame == Bitmap32(64, 64));
}

TEST(DrawCaption, SystemColoursAreResolved) {
  FakeText text;
  Bitmap32 frame(1024, 768);
  Caption c;
  c.text = "x";
  c.text_color = static_cast<GdiColor>(0x80000008u);  // window text
  c.back_color = static_cast<GdiColor>(0xFF000005u);  // window
  DrawCaption(frame, c, kScreen, text);
  EXPECT_EQ(text.calls.at(0).color, kBlack32);
  // The box of a caption at position 0 starts at (0, 0), so that pixel shows the resolved window
  // colour.
  EXPECT_EQ(frame.GetPixel(0, 0), kWhite32);
}

// Margins come from the file unchecked: the largest ones put the caption
// off screen instead of overflowing.
TEST(DrawCaption, AnExtremeMarginPutsTheCaptionOffScreen) {
  for (int32_t margin : {INT32_MAX, INT32_MIN}) {
    for (int32_t position : {0, 4}) {
      FakeText text;
      Bitmap32 frame(1024, 768);
      Caption c;
      c.text = "A\nB";
      c.back_color = 0xFFFFFF;
      c.margin = margin;
      c.position = position;
      c.multi_line = c.shadow = true;
      DrawCaption(frame, c, kScreen, text);
      // The frame stays blank, so no part of the box lands on screen.
      EXPECT_TRUE(frame == Bitmap32(1024, 768)) << margin << " " << position;
      ASSERT_EQ(text.calls.size(), 4u);
      // All four line calls still happen, but the first shadow starts outside the screen.
      EXPECT_FALSE((Rect{0, 0, 1024, 768}).Contains(text.calls[0].rect.left, text.calls[0].rect.top));
    }
  }
}

TEST(DrawItemCaption, DrawsTheCaptionOfTheShownItemOnly) {
  std::vector<MediaItem> items(2);
  items[1].caption_text = "Beach";
  items[1].caption_font = "Arial";
  items[1].caption_color = 0xFF0000;  // blue
  items[1].caption_back_color = 0x00FF00;
  items[1].caption_position = 4;
  items[1].caption_shadow = true;
  items[1].caption_transparent = true;
  // Index −1 and index 2 fall outside the list, and item 0 has no caption text, so none of them
  // draws anything.
  for (int32_t index : {-1, 0, 2}) {
    FakeText text;
    Bitmap32 frame(1024, 768);
    DrawItemCaption(frame, items, index, kScreen, text);
    EXPECT_TRUE(text.calls.empty()) << index;
  }
  FakeText text;
  Bitmap32 frame(1024, 768);
  DrawItemCaption(frame, items, 1, kScreen, text);
  ASSERT_EQ(text.calls.size(), 2u);
  EXPECT_EQ(text.calls[1].text, "Beach");
  EXPECT_EQ(text.calls[1].font, "Arial");
  EXPECT_EQ(text.calls[1].rect, (Rect{819, 743, 1019, 763}));
  // 0xFF0000 in 0x00BBGGRR order is blue.
  EXPECT_EQ(text.calls[1].color, Argb(255, 0, 0, 255));
  EXPECT_TRUE(frame == Bitmap32(1024, 768));  // transparent: no box
}

TEST(SplitCaptionLines, BreaksAtCrLfOrBoth) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB", {"A", "B"}}, {"A\rB", {"A", "B"}},     {"A\nB", {"A", "B"}},
      {"A\n\rB", {"A", "", "B"}}, {"A\r\n", {"A"}},    {"", {}},
      {"one", {"one"}},       {"\nx", {"", "x"}},
  };
  for (const Case& c : cases) {
    const auto got = SplitCaptionLines(c.text);
    // Copies whatever range of pieces is returned into strings for the comparison.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.text;
  }
}

// With the platform's own text: the glyphs land inside the measured
// rectangle, over the box, and nowhere else.
TEST(DrawCaption, RealTextStaysInsideItsBox) {
  RendererCaptionText text;
  Caption c;
  c.text = "Lumaframer";
  c.font_size = 20;
  c.text_color = 0xFFFFFF;
  c.back_color = 0x000080;  // dark red
  c.position = 6;
  c.shadow = true;
  Bitmap32 frame(400, 200);
  DrawCaption(frame, c, {400, 200}, text);
  const TextExtent extent = text.Measure(CaptionFontOf(c), c.text);
  ASSERT_GT(extent.width, 0);
  // Rebuilds the rectangle from the real measurement, and the box 5 pixels around it.
  const Rect r = CaptionRect(extent, {400, 200}, 0, 6);
  const Rect box{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5};
  int white = 0;
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      const Color32 p = frame.GetPixel(x, y);
      if (!box.Contains(x, y)) {
        // Nothing outside the box may change, shadow included.
        ASSERT_EQ(p, 0u) << x << "," << y;
      } else if (p == kWhite32) {
        ++white;
      }
    }
  }
  // More than 20 white pixels inside shows glyphs were drawn over the box.
  EXPECT_GT(white, 20);
  // 0x000080 in 0x00BBGGRR order is dark red, seen at the box's corner.
  EXPECT_EQ(frame.GetPixel(box.left, box.top), Argb(255, 128, 0, 0));
}

}  // namespace
}  // namespace lf
