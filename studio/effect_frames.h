#pragma once
// How many frames the transition engine shows for an effect: the effect
// played by the player's own engine on a screen of a size, with a target that
// only counts its frames and makes no picture. A frame is a run of the
// effect's presents with one frame number, as `lumaframer render --effect`
// counts the frames it writes; each one lasts the player's frame delay.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace lf::studio {

// The frames effect `effect` (1..116) shows on a `width` x `height` screen in
// `steps` steps.
int64_t CountEffectFrames(int32_t effect, int32_t width, int32_t height, int32_t steps);
// The same, cut short as soon as `stop` is set: nothing then.
std::optional<int64_t> CountEffectFrames(int32_t effect, int32_t width, int32_t height, int32_t steps,
                                         const std::atomic<bool>& stop);

// The mean frame count of `effects` (the show picks one of them at random
// for each change), counted once per effect, size and step count and kept
// while the program runs; 0 for no effects. Safe across threads.
double MeanEffectFrames(const std::vector<int32_t>& effects, int32_t width, int32_t height, int32_t steps);

}  // namespace lf::studio
