#pragma once
// Playing transition effects and screen-saver items off screen into
// pictures, with the player's own engine and composer: what `lumaframer
// render` writes and what a front end shows as a preview.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf::author {

// One picture of an effect's run: 0 is the screen before the transition,
// then one per frame of the effect, then the final frame.
using EffectPictureSink = std::function<void(int64_t index, const Bitmap32& picture)>;

struct EffectPlay {
  int32_t effect_run = 0;  // the effect played; 0 when the picture was shown at once
  int64_t effect_frames = 0;
  int64_t pictures = 0;    // handed to the sink
};

// Plays `effect` (1..116; 0 shows the new picture at once, any other number a
// random effect) from `old_picture` to `new_picture` in `steps` steps, on a
// fake clock with the headless present target. Deterministic: a second play
// repeats the first.
EffectPlay PlayEffectOffscreen(const Bitmap32& old_picture, const Bitmap32& new_picture, int32_t effect,
                               int32_t steps, const EffectPictureSink& sink);

// `wanted` indices (at most `total`) evenly spaced over 0..total-1, the first
// and the last included.
std::vector<int64_t> EvenPicks(int64_t total, int64_t wanted);

// `count` times evenly spread from 0 to `duration_ms`, both ends included
// (one picture: the end).
std::vector<uint32_t> SampleTimes(int64_t duration_ms, int64_t count);

// The pictures side by side, `columns` to a row, on a dark ground. Throws
// std::invalid_argument when the sheet would be beyond the bitmap limits.
Bitmap32 ContactSheet(const std::vector<Bitmap32>& frames, int32_t columns);

// The PNG `file` stretched to the size (as a picture in stretch mode is), or,
// without a file, the generated picture of that size.
Bitmap32 PictureOfSize(const std::optional<std::filesystem::path>& file, int32_t width, int32_t height,
                       Bitmap32 (*generate)(int32_t, int32_t));

struct RenderedItem {
  Bitmap32 frame;
  int32_t size_mode = 0;  // the size mode it was placed by
  bool masked = false;
  std::string ext;        // the item's kind, as stored
};

// Item `index` (from 0) of the screen saver `saver` composed as the player
// shows it on a screen of `width` x `height`: background, the picture placed
// by its size mode, its mask and its caption; `seed` draws what the saver
// leaves to chance. Throws for a damaged payload or an item out of range.
RenderedItem RenderSaverItem(const std::filesystem::path& saver, size_t index, int32_t width, int32_t height,
                             uint32_t seed);

}  // namespace lf::author
