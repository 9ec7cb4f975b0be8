/*
 * Copies an item's caption fields into a Caption and draws it with DrawCaption, but only for an
 * index inside the items table.
 */
#include "slideshow/item_caption.h"

namespace lf {

Caption CaptionOf(const MediaItem& item) {
  Caption c;
  c.text = item.caption_text;
  c.text_color = item.caption_color;
  c.back_color = item.caption_back_color;
  c.font_name = item.caption_font;
  c.font_size = item.caption_size;
  c.style = item.caption_style;
  c.margin = item.caption_margin;
  c.position = item.caption_position;
  c.transparent = item.caption_transparent;
  c.multi_line = item.caption_multi_line;
  c.shadow = item.caption_shadow;
  return c;
}

void DrawItemCaption(Bitmap32& frame, const std::vector<MediaItem>& items, int32_t caption_index,
                     TextExtent screen, CaptionTextEngine& text) {
  // The negative check comes before the size_t cast, so a negative index cannot wrap into a large
  // one.
  if (caption_index < 0 || static_cast<size_t>(caption_index) >= items.size()) return;
  DrawCaption(frame, CaptionOf(items[static_cast<size_t>(caption_index)]), screen, text);
}

}  // namespace lf
