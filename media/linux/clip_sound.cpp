#include "media/linux/clip_sound.h"

#include <SDL.h>

#include <algorithm>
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

SoundPlacement PlaceSound(double now, double queue_end, double seconds, int64_t frames) {
  SoundPlacement p;
  queue_end = std::max(queue_end, now);
  if (seconds > queue_end + ClipSound::kSlackSeconds && seconds < queue_end + kMaxSilenceSeconds) {
    p.silence = static_cast<int64_t>((seconds - queue_end) * SdlAudio::kRate);
  } else if (seconds < queue_end - ClipSound::kSlackSeconds) {
    p.skipped = std::min(frames, static_cast<int64_t>((queue_end - seconds) * SdlAudio::kRate));
  }
  // Room left before the queue reaches its limit; the silence first.
  const auto room = std::max<int64_t>(
      0, static_cast<int64_t>((now + ClipSound::kMostQueuedSeconds - queue_end) * SdlAudio::kRate));
  p.silence = std::min(p.silence, room);
  p.queued = std::min(frames - p.skipped, room - p.silence);
  return p;
}

void ClipSound::Queue(const int16_t* samples, int frames, double seconds) {
  constexpr uint32_t kFrameBytes = SdlAudio::kChannels * sizeof(int16_t);
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const SoundPlacement p = PlaceSound(now, now + queued_seconds(), seconds, frames);
  if (p.silence > 0) {
    silence_.assign(static_cast<size_t>(p.silence) * SdlAudio::kChannels, 0);
    SDL_QueueAudio(device_, silence_.data(), static_cast<uint32_t>(p.silence) * kFrameBytes);
  }
  // A full queue only means the sound is cut short; the clip goes on.
  if (p.queued > 0) {
    SDL_QueueAudio(device_, samples + p.skipped * SdlAudio::kChannels, static_cast<uint32_t>(p.queued) * kFrameBytes);
  }
}

double ClipSound::queued_seconds() const {
  constexpr uint32_t kFrameBytes = SdlAudio::kChannels * sizeof(int16_t);
  return static_cast<double>(SDL_GetQueuedAudioSize(device_) / kFrameBytes) / SdlAudio::kRate;
}

}  // namespace lf
