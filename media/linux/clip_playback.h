#pragma once
// One clip playing: a worker thread decodes its pictures, scales each to the
// display size and hands it on when its time stamp is due; the clip's sound,
// if any, is queued on a sound device of its own as it is read (none there:
// the clip plays silently). Only a few frames are handed on before the
// receiver confirms them, so a slow receiver slows the clip rather than
// piling frames up. A clip ends after its declared length (a little more)
// or an hour, whatever its pictures' time stamps say.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "gfx/bitmap32.h"
#include "media/linux/clip_decoder.h"
#include "media/linux/clip_sound.h"

namespace lf {

// The longest a clip plays, whatever its file says.
inline constexpr double kLongestClipSeconds = 3600;
// When a clip that says it lasts `declared_seconds` (0: it does not say)
// ends at the latest, in seconds of its own clock.
double ClipTimeLimit(double declared_seconds);

class ClipPlayback {
 public:
  // Called on the worker: a frame, and the clip's end (after the last frame,
  // or when the clip stops early because of damaged data). The end carries
  // the worker's out-of-memory error, if that is what ended it, for the GUI
  // thread to rethrow.
  using FrameFn = std::function<void(std::shared_ptr<const Bitmap32>)>;
  using EndFn = std::function<void(std::exception_ptr)>;

  // Frames handed on and not yet confirmed, at most.
  static constexpr int kFramesInFlight = 2;

  // Takes over an open decoder; nothing plays before Start.
  explicit ClipPlayback(std::unique_ptr<ClipDecoder> decoder);
  // Stops the worker and waits for it.
  ~ClipPlayback();
  ClipPlayback(const ClipPlayback&) = delete;
  ClipPlayback& operator=(const ClipPlayback&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // The size frames are scaled to from the next frame on; an empty size
  // means the clip's own.
  void SetFrameSize(int32_t width, int32_t height);
  // Starts the worker; a clip plays once.
  void Start(FrameFn on_frame, EndFn on_end);
  bool started() const { return worker_.joinable(); }
  // The receiver has dealt with one frame. Any thread.
  void FrameDone();

 private:
  void Run();
  // Plays the frames; false when stopped.
  bool PlayFrames();
  // Waits until `until` or a stop; false on a stop.
  bool WaitUntil(std::chrono::steady_clock::time_point until);

  std::unique_ptr<ClipDecoder> decoder_;
  std::unique_ptr<ClipSound> sound_;
  const int32_t width_;
  const int32_t height_;
  FrameFn on_frame_;
  EndFn on_end_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  int in_flight_ = 0;
  int32_t frame_width_ = 0;
  int32_t frame_height_ = 0;
  std::thread worker_;
};

}  // namespace lf
