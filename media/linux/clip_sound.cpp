#include "media/linux/clip_sound.h"

#include <SDL.h>

#include <string>

#include "media/media_device.h"

namespace lf {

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

void ClipSound::Start() { SDL_PauseAudioDevice(device_, 0); }

void ClipSound::Queue(const int16_t* samples, int frames) {
  // A full queue only means the sound is cut short; the clip goes on.
  SDL_QueueAudio(device_, samples, static_cast<uint32_t>(frames) * SdlAudio::kChannels * sizeof(int16_t));
}

}  // namespace lf
