#include "media/linux/sdl_track.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <optional>
#include <string>
#include <utility>

#include "media/media_device.h"

namespace lf {

namespace {

// SDL_mixer's end hook takes no argument: the open track's handler lives
// here. Written only while no hook is set (the mixer's lock, taken when the
// hook changes, orders it with the audio thread's reads).
std::function<void()> g_on_end;
bool g_track_open = false;

void MusicFinished() {
  if (g_on_end) g_on_end();
}

[[noreturn]] void Fail(const char* what) { throw MediaError(std::string(what) + ": " + Mix_GetError()); }

// The mixer's loader for a track's extension: only the formats the player
// plays, whatever the mixer would make of the file's content. Its WAV
// loader also reads AIFF files.
std::optional<Mix_MusicType> TrackType(const std::filesystem::path& file) {
  struct Kind {
    const char* ext;
    Mix_MusicType type;
  };
  static constexpr Kind kKinds[] = {{".wav", MUS_WAV}, {".aif", MUS_WAV}, {".aiff", MUS_WAV}, {".aifc", MUS_WAV},
                                    {".mp3", MUS_MP3}, {".mid", MUS_MID}, {".midi", MUS_MID}};
  std::string ext = file.extension().string();
  for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const Kind& k : kKinds) {
    if (ext == k.ext) return k.type;
  }
  return std::nullopt;
}

Mix_Music* AsMusic(void* m) { return static_cast<Mix_Music*>(m); }

}  // namespace

SdlTrack::SdlTrack(const std::filesystem::path& file) {
  if (g_track_open) throw MediaError("open: another track is open");
  const std::optional<Mix_MusicType> type = TrackType(file);
  if (!type) throw MediaError("open: '" + file.extension().string() + "' tracks are not played here");
  audio_ = std::make_unique<SdlAudio>();
  g_track_open = true;
  try {
    // No format changes allowed: the device gets exactly this format, and
    // the mixer converts.
    if (Mix_OpenAudioDevice(SdlAudio::kRate, AUDIO_S16SYS, SdlAudio::kChannels, 2048, nullptr, 0) != 0) {
      Fail("open");
    }
    audio_open_ = true;
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr) Fail("open");
    // The source goes with the music, or at once when loading fails.
    music_ = Mix_LoadMUSType_RW(source, *type, 1);
    if (music_ == nullptr) Fail("open");
  } catch (...) {
    Release();
    throw;
  }
}

SdlTrack::~SdlTrack() { Release(); }

void SdlTrack::Release() {
  if (!g_track_open) return;
  // Without the hook first, halting would call it here.
  Mix_HookMusicFinished(nullptr);
  g_on_end = nullptr;
  if (music_ != nullptr) {
    Mix_HaltMusic();
    Mix_FreeMusic(AsMusic(music_));
    music_ = nullptr;
  }
  if (audio_open_) Mix_CloseAudio();
  audio_open_ = false;
  audio_.reset();
  g_track_open = false;
}

void SdlTrack::Play(std::function<void()> on_end) {
  Mix_HookMusicFinished(nullptr);
  g_on_end = std::move(on_end);
  Mix_HookMusicFinished(&MusicFinished);
  if (Mix_PlayMusic(AsMusic(music_), 1) != 0) Fail("play");
}

}  // namespace lf
