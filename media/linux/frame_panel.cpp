/*
 * Keeps the panel's place and visibility, reporting a move only while the panel shows and
 * visibility only when it actually changes.
 */
#include "media/linux/frame_panel.h"

namespace lf {

void FramePanel::Place(const Rect& r) {
  place_ = r;
  if (visible_) sink_.ShowPanel(place_, true);
}

void FramePanel::Show(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  sink_.ShowPanel(place_, visible_);
}

void FramePanel::ShowFrame(const Bitmap32& frame, const Rect& client_rect) {
  if (!visible_ || frame.empty()) return;
  // The client rect's corner shifted by the panel's place, sized by the frame itself rather than
  // by the client rect.
  const Rect on_screen{place_.left + client_rect.left, place_.top + client_rect.top,
                       place_.left + client_rect.left + frame.width(), place_.top + client_rect.top + frame.height()};
  sink_.ShowFrame(frame, on_screen);
}

}  // namespace lf
