#pragma once
// Where the Linux player's clips become visible: the window system's side
// of the panel a clip is drawn in. Both calls come on the GUI thread.

#include "gfx/bitmap32.h"
#include "gfx/rect.h"

namespace lf {

class ClipFrameSink {
 public:
  virtual ~ClipFrameSink() = default;
  // The panel at `screen_rect` shows (black where no frame is drawn) or is
  // hidden; called whenever either changes.
  virtual void ShowPanel(const Rect& screen_rect, bool visible) = 0;
  // One picture of the clip, already scaled to `screen_rect`'s size, to be
  // drawn there. Only comes while the panel shows.
  virtual void ShowFrame(const Bitmap32& frame, const Rect& screen_rect) = 0;
};

}  // namespace lf
