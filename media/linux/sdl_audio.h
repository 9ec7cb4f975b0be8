#pragma once
// SDL's audio subsystem, held while a track or a clip's sound plays, and the
// one format the player's sound device is opened in (SDL converts to it).

#include <cstdint>

namespace lf {

class SdlAudio {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;  // 16-bit samples, interleaved

  // Throws MediaError with SDL's message when SDL has no audio driver here.
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
};

}  // namespace lf
