/*
 * Connects the run's media to the X11 surface and the slideshow. Notifications from the device go
 * on to RunMedia. RunMedia's host and frame-sink calls come back here to ask the slideshow about
 * videos and to present pictures.
 */
#include "host/x11/x11_media.h"

#include <utility>

namespace lf::x11 {

RunMediaX11::RunMediaX11(GuiThread& gui, PresentTarget& surface, const RunMediaSetup& setup, Random& random,
                         std::function<Slideshow*()> slideshow)
    : surface_(surface),
      slideshow_(std::move(slideshow)),
      device_(gui, [this] { media_.MPlayNotify(); }),
      panel_(*this),
      media_(setup, device_, panel_, *this, random) {}

void RunMediaX11::Stop() {
  media_.StopMedia();
  media_.DeleteTrackFile();
}

bool RunMediaX11::VideoPlaying() {
  const Slideshow* s = slideshow_();
  return s != nullptr && s->video_playing();
}

void RunMediaX11::ClipEnded() {
  if (Slideshow* s = slideshow_()) s->ClipEnded();
}

void RunMediaX11::ShowPanel(const Rect& screen_rect, bool visible) {
  // A hidden panel or an empty rectangle draws nothing; a visible panel is a black picture
  // presented at once over its screen rectangle.
  if (!visible || screen_rect.empty()) return;
  Bitmap32 black(screen_rect.width(), screen_rect.height());
  black.Fill(kBlack32);
  surface_.Present(black, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, black.bounds(), screen_rect, 0});
}

void RunMediaX11::ShowFrame(const Bitmap32& frame, const Rect& screen_rect) {
  surface_.Present(frame, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, frame.bounds(), screen_rect, 0});
}

}  // namespace lf::x11
