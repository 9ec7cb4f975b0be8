#pragma once
// Where the panel a clip is drawn in goes on the screen (PlaceVideoPanel).

#include <cstdint>

#include "base/random.h"
#include "gfx/rect.h"

namespace lf {

// The panel's rectangle for a clip whose display rectangle is `clip` (for a
// clip just opened: 0, 0, its width, its height) on a screen of
// screen_width x screen_height, by size mode:
//   1      the whole screen;
//   0      the clip fitted to the screen keeping its aspect ratio (FitRect of
//          the clip one pixel larger each way, then one pixel more each way);
//   2      one pixel larger than the clip, centred; fitted as by 0 when the
//          clip is larger than the screen;
//   other  one pixel larger than the clip, or fitted as by 0 when larger than
//          the screen, at a random position (coordinates drawn over what is
//          left of the screen; nothing left gives 0): top then left for a
//          clip that fits, left then top for one that does not.
Rect PlaceVideoPanel(int32_t size_mode, const Rect& clip, int32_t screen_width, int32_t screen_height,
                     Random& random);

}  // namespace lf
