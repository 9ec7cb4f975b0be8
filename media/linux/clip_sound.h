#pragma once
// A clip's own sound: an SDL audio device that plays what is queued on it,
// in SdlAudio's format. Queued from the clip's worker.

#include <cstdint>

#include "media/linux/sdl_audio.h"

namespace lf {

class ClipSound {
 public:
  // Opens the sound device, silent until Start; throws MediaError with
  // SDL's message when there is none.
  ClipSound();
  // Stops the sound and closes the device.
  ~ClipSound();
  ClipSound(const ClipSound&) = delete;
  ClipSound& operator=(const ClipSound&) = delete;

  void Start();
  // Interleaved samples, SdlAudio::kChannels to a frame.
  void Queue(const int16_t* samples, int frames);

 private:
  SdlAudio audio_;
  uint32_t device_ = 0;
};

}  // namespace lf
