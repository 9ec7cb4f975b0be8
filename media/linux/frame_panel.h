#pragma once
// The panel a clip is drawn in, for the Linux player: it keeps the panel's
// place and hands it, and the clip's frames, to a ClipFrameSink. GUI thread
// only.

#include "gfx/bitmap32.h"
#include "media/linux/clip_frame_sink.h"
#include "media/media_device.h"

namespace lf {

class FramePanel final : public VideoPanel {
 public:
  // `sink` must outlive the panel.
  explicit FramePanel(ClipFrameSink& sink) : sink_(sink) {}

  void Place(const Rect& r) override;
  void Show(bool visible) override;
  void Enable(bool enabled) override { enabled_ = enabled; }
  Rect ClientRect() const override { return Rect{0, 0, place_.width(), place_.height()}; }
  // No window of its own: frames go through the sink.
  void* native_handle() const override { return nullptr; }

  // Draws `frame` at `client_rect` of the panel; nothing while hidden.
  void ShowFrame(const Bitmap32& frame, const Rect& client_rect);

  const Rect& place() const { return place_; }
  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }

 private:
  ClipFrameSink& sink_;
  Rect place_;
  bool visible_ = false;
  bool enabled_ = true;
};

}  // namespace lf
