#pragma once
// One track playing through SDL2_mixer. The mixer and the audio device are
// process-wide, so one track at a time: the audio device is opened with the
// track (in SdlAudio's format, the mixer converting every track to it) and
// closed with it, as a sound device is per track under MCI.

#include <filesystem>
#include <functional>
#include <memory>

#include "media/linux/sdl_audio.h"

namespace lf {

class SdlTrack {
 public:
  // Opens the audio device and loads the track; throws MediaError with
  // SDL's message when either fails (no audio device, a damaged file, one
  // whose content is not the format its extension names), for an extension
  // that is no track format played here (.wav, .aif, .aiff, .aifc, .mp3,
  // .mid, .midi are) or when another track is open.
  explicit SdlTrack(const std::filesystem::path& file);
  // Stops the track and closes the audio device; `on_end` does not run.
  ~SdlTrack();
  SdlTrack(const SdlTrack&) = delete;
  SdlTrack& operator=(const SdlTrack&) = delete;

  // Plays the track once. `on_end` runs on the mixer's audio thread when
  // the track has played to its end. Throws MediaError.
  void Play(std::function<void()> on_end);

 private:
  void Release();

  std::unique_ptr<SdlAudio> audio_;
  bool audio_open_ = false;
  void* music_ = nullptr;  // Mix_Music, kept out of this header
};

}  // namespace lf
