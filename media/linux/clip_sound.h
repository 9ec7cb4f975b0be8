#pragma once
// A clip's own sound: an SDL audio device that plays what is queued on it,
// in SdlAudio's format. Queued from the clip's worker.

#include <chrono>
#include <cstdint>
#include <vector>

#include "media/linux/sdl_audio.h"

namespace lf {

// What Queue does with sound of `frames` frames for `seconds` of the clip's
// time, `now` seconds into it, with sound queued up to `queue_end`: frames of
// silence first, frames left out at its start, and how many of the rest are
// queued after them.
struct SoundPlacement {
  int64_t silence = 0;
  int64_t skipped = 0;
  int64_t queued = 0;
};
SoundPlacement PlaceSound(double now, double queue_end, double seconds, int64_t frames);

class ClipSound {
 public:
  // Opens the sound device, silent until Start; throws MediaError with
  // SDL's message when there is none.
  ClipSound();
  // Stops the sound and closes the device.
  ~ClipSound();
  ClipSound(const ClipSound&) = delete;
  ClipSound& operator=(const ClipSound&) = delete;

  // Starts the sound: the clip's time 0 is now.
  void Start();
  // Interleaved samples, SdlAudio::kChannels to a frame, that belong at
  // `seconds` of the clip's time. What comes early waits behind silence;
  // of what comes late, the part whose time has passed is left out, so the
  // sound keeps to the clock the pictures keep to. The device never holds
  // more than kMostQueuedSeconds: what would go beyond is left out, however
  // much sound a clip holds before its pictures.
  void Queue(const int16_t* samples, int frames, double seconds);
  // How much sound waits on the device.
  double queued_seconds() const;

  // How far the sound may be off before it is moved back into place.
  static constexpr double kSlackSeconds = 0.05;
  static constexpr double kMostQueuedSeconds = 3.0;

 private:
  SdlAudio audio_;
  uint32_t device_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::vector<int16_t> silence_;
};

}  // namespace lf
