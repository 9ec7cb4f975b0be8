#include "media/linux/sdl_audio.h"

#include <SDL.h>

#include <string>

#include "media/media_device.h"

namespace lf {

SdlAudio::SdlAudio() {
  // SDL would otherwise turn the player's SIGINT and SIGTERM into events
  // nobody reads, and the player would no longer end on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw MediaError(std::string("open: ") + SDL_GetError());
}

SdlAudio::~SdlAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

}  // namespace lf
