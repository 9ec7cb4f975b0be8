#pragma once
// The media of the Linux player's run: the music playlist and the clips
// among the items, over the SDL/FFmpeg device, with the clips drawn onto the
// primary window's surface. Everything here runs on the GUI thread; the
// device's own threads only post to it.

#include <cstdint>
#include <functional>

#include "base/gui_thread.h"
#include "base/random.h"
#include "media/linux/clip_frame_sink.h"
#include "media/linux/frame_panel.h"
#include "media/linux/linux_media_device.h"
#include "media/run_media.h"
#include "present/present_target.h"
#include "slideshow/run.h"

namespace lf::x11 {

class RunMediaX11 final : private MediaHost, private ClipFrameSink {
 public:
  // `slideshow` gives the run's slideshow, or null between two of them.
  // The GUI thread, the surface and the setup's payload and folder must
  // outlive this object.
  RunMediaX11(GuiThread& gui, PresentTarget& surface, const RunMediaSetup& setup, Random& random,
              std::function<Slideshow*()> slideshow);

  // The slideshow's clip player.
  ClipPlayer& clips() { return media_; }
  // The playlist's first track (nothing when muted).
  void Start() { media_.StartPlaylist(); }
  // The primary window's new size (RunMedia::SetScreenSize).
  void SetScreenSize(int32_t width, int32_t height) { media_.SetScreenSize(width, height); }
  // The run's end: the device stopped and closed, the track's file deleted.
  void Stop();

 private:
  // MediaHost
  bool VideoPlaying() override;
  void ClipEnded() override;
  void ShowTaskbar(bool) override {}  // no taskbar to hide here

  // ClipFrameSink: the panel and the clip's pictures are drawn into the
  // window's picture, which the next item then covers.
  void ShowPanel(const Rect& screen_rect, bool visible) override;
  void ShowFrame(const Bitmap32& frame, const Rect& screen_rect) override;

  PresentTarget& surface_;
  std::function<Slideshow*()> slideshow_;
  LinuxMediaDevice device_;
  FramePanel panel_;
  RunMedia media_;
};

}  // namespace lf::x11
