/*
 * Places and draws item captions. CaptionRect turns a measured text extent, a margin and a
 * position into a rectangle. SplitCaptionLines breaks the text for multi-line drawing. DrawCaption
 * measures through the text engine, fills the optional box, then draws the shadow before the text
 * so the text lands on top.
 */
#include "slideshow/caption.h"

#include <algorithm>

#include "slideshow/system_colors.h"

namespace lf {

FontSpec CaptionFontOf(const Caption& caption) {
  return FontSpec{caption.font_name.empty() ? std::string(kDefaultCaptionFont) : caption.font_name,
                  caption.font_size, static_cast<uint32_t>(caption.style)};
}

namespace {
// The margin comes from the file as it stands: positions are worked out wide
// and kept this far inside the 32-bit range, so that the box around the text
// and the lines below it cannot overflow; such a caption is simply off screen.
constexpr int64_t kFarOffScreen = int64_t{1} << 28;
}  // namespace

Rect CaptionRect(TextExtent extent, TextExtent screen, int32_t margin, int32_t position) {
  // The margin is padded by 5. Example: screen 800 wide, text 200 wide, margin 10, position 1 (top
  // right): m = 15, x = 800 - 200 - 15 = 585, y = 15.
  const int64_t m = int64_t{margin} + 5;
  CaptionPlace place{CaptionAnchor::kMiddle, CaptionAnchor::kMiddle};
  if (position >= 0 && position < static_cast<int32_t>(kCaptionPlaces.size())) {
    place = kCaptionPlaces[static_cast<size_t>(position)];
  }
  auto along = [m](CaptionAnchor a, int32_t screen_len, int32_t len) {
    int64_t v = (int64_t{screen_len} - len) / 2;
    if (a == CaptionAnchor::kStart) v = m;
    if (a == CaptionAnchor::kEnd) v = int64_t{screen_len} - len - m;
    return static_cast<int32_t>(std::clamp(v, -kFarOffScreen, kFarOffScreen));
  };
  const int32_t x = along(place.horizontal, screen.width, extent.width);
  const int32_t y = along(place.vertical, screen.height, extent.height);
  return Rect{x, y, x + extent.width, y + extent.height};
}

std::vector<std::string_view> SplitCaptionLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // A CR directly followed by LF counts as one break. Example: "a\r\nb\n" gives "a" and "b";
    // "a\n\nb" gives "a", "" and "b"; an empty text gives no lines.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

void DrawCaption(Bitmap32& frame, const Caption& caption, TextExtent screen, CaptionTextEngine& text) {
  if (caption.text.empty()) return;
  const FontSpec font = CaptionFontOf(caption);
  const Color32 text_color = ResolveGdiColor(caption.text_color);
  const Color32 shadow_color = kBlack32;

  Rect r = CaptionRect(text.Measure(font, caption.text), screen, caption.margin, caption.position);
  if (!caption.transparent) {
    frame.FillRect(Rect{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5},
                   ResolveGdiColor(caption.back_color));
  }
  if (caption.multi_line) {
    // Each line advances by the height of "A" in this font, not by its own measured height.
    const int32_t line_height = text.Measure(font, "A").height;
    for (std::string_view line : SplitCaptionLines(caption.text)) {
      if (caption.shadow) text.DrawLine(frame, font, r.left + 1, r.top + 1, line, shadow_color);
      text.DrawLine(frame, font, r.left, r.top, line, text_color);
      r.top += line_height;
    }
  } else {
    // Single-line captions go through DrawText, clipped to the rectangle, and the shadow's
    // rectangle is shifted by one pixel the same way.
    if (caption.shadow) {
      text.DrawText(frame, font, Rect{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, caption.text,
                    shadow_color);
    }
    text.DrawText(frame, font, r, caption.text, text_color);
  }
}

}  // namespace lf
