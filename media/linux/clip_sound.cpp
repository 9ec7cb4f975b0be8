#include "media/linux/clip_sound.h"

#include <SDL.h>

#include <cstddef>
#include <string>

#include "media/media_device.h"

namespace lf {

namespace {
// Longest silence put before sound that comes early; further off, its time
// stamps are taken as damaged and the sound is played as it comes.
constexpr double kMaxSilenceSeconds = 5.0;
}  // namespace

ClipSound::ClipSound() {
  SDL_AudioSpec want{};
  want.freq = SdlAudio::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = SdlAudio::kChannels;
  want.samples = 2048;
  // No callback: the device plays what the worker queues.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) throw MediaError(std::string("open: ") + SDL_GetError());
}

ClipSound::~ClipSound() { SDL_CloseAudioDevice(device_); }

void ClipSound::Start() {
  start_ = std::chrono::steady_clock::now();
  SDL_PauseAudioDevice(device_, 0);
}

void ClipSound::Queue(const int16_t* samples, int frames, double seconds) {
  constexpr uint32_t kFrameBytes = SdlAudio::kChannels * sizeof(int16_t);
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double queue_end = now + static_cast<double>(SDL_GetQueuedAudioSize(device_) / kFrameBytes) / SdlAudio::kRate;
  if (seconds > queue_end + kSlackSeconds && seconds < queue_end + kMaxSilenceSeconds) {
    const auto gap = static_cast<size_t>((seconds - queue_end) * SdlAudio::kRate) * SdlAudio::kChannels;
    silence_.assign(gap, 0);
    SDL_QueueAudio(device_, silence_.data(), static_cast<uint32_t>(gap * sizeof(int16_t)));
  } else if (seconds < queue_end - kSlackSeconds) {
    const auto late = static_cast<int>((queue_end - seconds) * SdlAudio::kRate);
    if (late >= frames) return;
    samples += static_cast<ptrdiff_t>(late) * SdlAudio::kChannels;
    frames -= late;
  }
  // A full queue only means the sound is cut short; the clip goes on.
  SDL_QueueAudio(device_, samples, static_cast<uint32_t>(frames) * kFrameBytes);
}

}  // namespace lf
