#pragma once
// Item captions: a text drawn onto the composed frame at one of seven places
// of the screen, optionally over a box, line by line and with a shadow.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap32.h"
#include "gfx/color.h"
#include "gfx/rect.h"
#include "gfx/text.h"

namespace lf {

// The text operations a caption needs. The player and the render tool use the
// platform's text renderer; tests give their own to place captions from a
// known extent and to see the order of drawing.
class CaptionTextEngine {
 public:
  virtual ~CaptionTextEngine() = default;
  // The extent of the whole text as DrawText lays it out: every line (broken
  // at CR, LF or CR LF), no word wrapping.
  virtual TextExtent Measure(const FontSpec& font, std::string_view text) = 0;
  // Draws the text left aligned from the top of `rect`, honouring line
  // breaks, clipped to `rect`, with a transparent background.
  virtual void DrawText(Bitmap32& frame, const FontSpec& font, Rect rect, std::string_view text,
                        Color32 color) = 0;
  // Draws one line anti-aliased with its top-left at (x, y).
  virtual void DrawLine(Bitmap32& frame, const FontSpec& font, int32_t x, int32_t y,
                        std::string_view line, Color32 color) = 0;
};

// Where a caption sits along one axis of the screen.
enum class CaptionAnchor : uint8_t { kStart, kMiddle, kEnd };
struct CaptionPlace {
  CaptionAnchor horizontal;
  CaptionAnchor vertical;
};
// Indexed by caption position; any other position is centred on both axes.
inline constexpr std::array<CaptionPlace, 7> kCaptionPlaces = {{
    {CaptionAnchor::kStart, CaptionAnchor::kStart},    // 0 top left
    {CaptionAnchor::kEnd, CaptionAnchor::kStart},      // 1 top right
    {CaptionAnchor::kMiddle, CaptionAnchor::kStart},   // 2 top centre
    {CaptionAnchor::kStart, CaptionAnchor::kEnd},      // 3 bottom left
    {CaptionAnchor::kEnd, CaptionAnchor::kEnd},        // 4 bottom right
    {CaptionAnchor::kMiddle, CaptionAnchor::kEnd},     // 5 bottom centre
    {CaptionAnchor::kMiddle, CaptionAnchor::kMiddle},  // 6 centre
}};

struct Caption {
  std::string text;
  GdiColor text_color = 0;
  GdiColor back_color = 0;
  std::string font_name;  // empty: "Verdana"
  int32_t font_size = 0;
  int32_t style = 0;  // 1 underline, 2 bold, 4 italic, 8 strike-out
  int32_t margin = 0;
  int32_t position = 0;
  bool transparent = false;
  bool multi_line = false;
  bool shadow = false;
};

inline constexpr const char* kDefaultCaptionFont = "Verdana";

// The font a caption is drawn with.
FontSpec CaptionFontOf(const Caption& caption);

// Where a text of `extent` goes on a screen of `screen` size: the text
// rectangle for `margin` and `position`. The box behind it is this rectangle
// grown by 5 pixels on every side.
Rect CaptionRect(TextExtent extent, TextExtent screen, int32_t margin, int32_t position);

// Splits at CR, LF or CR LF; a break at the very end starts no further line.
std::vector<std::string_view> SplitCaptionLines(std::string_view text);

// Draws the caption onto `frame`, placed on a screen of `screen` size (the
// monitor that shows the frame). Draws nothing for an empty text.
void DrawCaption(Bitmap32& frame, const Caption& caption, TextExtent screen, CaptionTextEngine& text);

}  // namespace lf
