/*
 * Runs one opened file, either as an SDL track or as a clip played by a worker thread, chosen by
 * extension at Open. Frames and ends cross to the GUI thread as posted work that carries the
 * Session of the file they began with. Close marks that Session closed, so work still queued from
 * an earlier file does nothing.
 */
#include "media/linux/linux_media_device.h"

#include <string>
#include <utility>

#include "media/linux/clip_decoder.h"
#include "media/linux/clip_playback.h"
#include "media/linux/frame_panel.h"
#include "media/linux/sdl_track.h"
#include "slideshow/compose_item.h"

namespace lf {

LinuxMediaDevice::LinuxMediaDevice(GuiThread& gui, std::function<void()> on_notify)
    : gui_(gui), on_notify_(std::move(on_notify)) {}

LinuxMediaDevice::~LinuxMediaDevice() { Close(); }

void LinuxMediaDevice::Close() {
  if (!session_) return;
  // Posted frames and ends of this file hold the Session and check this flag; the next Open makes
  // a new one.
  session_->closed = true;
  session_.reset();
  // A play still running ends unfinished, as a closed MCI device reports.
  if (playing_) value_ = NotifyValue::kAborted;
  playing_ = false;
  // Destroying the clip stops and joins its worker, so no more frames are posted after this.
  clip_.reset();
  track_.reset();
  panel_ = nullptr;
  display_rect_ = Rect{};
}

void LinuxMediaDevice::Open() {
  Close();
  if (IsVideoExtension(file_.extension().string())) {
    clip_ = std::make_unique<ClipPlayback>(std::make_unique<ClipDecoder>(file_));
    display_rect_ = Rect{0, 0, clip_->width(), clip_->height()};
  } else {
    track_ = std::make_unique<SdlTrack>(file_);
  }
  session_ = std::make_shared<Session>();
}

void LinuxMediaDevice::Play() {
  if (!session_) throw MediaError("play: no file is open");
  if (playing_) return;
  const std::shared_ptr<Session> session = session_;
  // Capturing the Session by value keeps it alive until the posted Ended runs; the default error
  // lets a track's end reuse this.
  const auto ended = [this, session](std::exception_ptr error = nullptr) {
    gui_.Post([this, session, error] { Ended(session, error); });
  };
  if (track_) {
    track_->Play([ended] { ended(); });
  } else {
    ClipPlayback* clip = clip_.get();
    // Start would silently ignore a second call on a clip that has already started, so this
    // reports it instead.
    if (clip->started()) throw MediaError("play: the clip has played; open it again");
    clip->Start(
        [this, session, clip](std::shared_ptr<const Bitmap32> frame) {
          gui_.Post([this, session, clip, frame] {
            // Once closed, the clip behind `clip` has been destroyed, so neither FrameDone nor
            // drawing may follow.
            if (session->closed) return;
            // Confirming lets the worker go on past its limit of kFramesInFlight unconfirmed
            // frames.
            clip->FrameDone();
            if (panel_ != nullptr) panel_->ShowFrame(*frame, display_rect_);
          });
        },
        ended);
  }
  playing_ = true;
}

void LinuxMediaDevice::Ended(const std::shared_ptr<Session>& session, const std::exception_ptr& error) {
  if (session->closed) return;
  playing_ = false;
  // The worker's out-of-memory error goes to whoever services the queue; no success is recorded
  // and no notify is sent.
  if (error) std::rethrow_exception(error);
  value_ = NotifyValue::kSuccessful;
  if (on_notify_) on_notify_();
}

ClipPlayback& LinuxMediaDevice::OpenClip(const char* command) {
  if (!clip_) throw MediaError(std::string(command) + ": no clip is open");
  return *clip_;
}

void LinuxMediaDevice::SetDisplay(VideoPanel* panel) {
  if (!session_) return;
  if (panel == nullptr) {
    panel_ = nullptr;
    return;
  }
  // Throws when the open file is a track.
  OpenClip("window");
  auto* frames = dynamic_cast<FramePanel*>(panel);
  if (frames == nullptr) throw MediaError("window: the clip player draws only into a frame panel");
  panel_ = frames;
}

void LinuxMediaDevice::SetDisplayRect(const Rect& r) {
  // The worker uses the new size from its next frame; display_rect_ sets where in the panel frames
  // are drawn.
  OpenClip("put").SetFrameSize(r.width(), r.height());
  display_rect_ = r;
}

Rect LinuxMediaDevice::DisplayRect() {
  const ClipPlayback& clip = OpenClip("where");
  // The clip's own size, whatever SetDisplayRect has set.
  return Rect{0, 0, clip.width(), clip.height()};
}

}  // namespace lf
