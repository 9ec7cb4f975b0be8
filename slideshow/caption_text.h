#pragma once
// Caption text through the platform's text renderer (GDI on Windows,
// FreeType elsewhere).

#include <memory>

#include "gfx/text.h"
#include "slideshow/caption.h"

namespace lf {

class RendererCaptionText final : public CaptionTextEngine {
 public:
  // Font sizes in points become pixels at `dpi`.
  explicit RendererCaptionText(std::unique_ptr<FontSource> fonts = MakeSystemFontSource(), int32_t dpi = 96)
      : renderer_(std::move(fonts), dpi) {}

  TextExtent Measure(const FontSpec& font, std::string_view text) override {
    return renderer_.Measure(font, text);
  }
  void DrawText(Bitmap32& frame, const FontSpec& font, Rect rect, std::string_view text,
                Color32 color) override {
    renderer_.DrawText(frame, rect, font, text, color);
  }
  void DrawLine(Bitmap32& frame, const FontSpec& font, int32_t x, int32_t y, std::string_view line,
                Color32 color) override {
    renderer_.DrawTextAntialiased(frame, x, y, font, line, color);
  }

 private:
  TextRenderer renderer_;
};

}  // namespace lf
