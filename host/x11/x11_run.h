#pragma once
// The Linux player's run: the payload's slideshow on X11, as the Windows
// full-screen run plays it (the same Slideshow, exit decision and end of
// run), either on full-screen windows of its own that input ends, or inside
// a window that a screen-saver daemon owns.

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include "host/play_setup.h"
#include "slideshow/run.h"

namespace lf::x11 {

struct PlayerOptions {
  std::filesystem::path saver;
  PlayMode mode = PlayMode::kStandAlone;
  uint32_t window_id = 0;  // kWindowId
  // At the end, the transitions' frame intervals on stderr.
  bool report_frame_rate = false;
  bool allow_shm = true;
  int32_t frame_delay = kSlideshowFrameDelay;
  // Ends the run after this many ms (0: never), for measurements.
  uint32_t run_ms = 0;
  // A line on stderr every this many transitions (0: none), for measurements.
  uint32_t report_every = 0;
};

// Plays until the run ends; returns the exit code (0 when it ended as a run
// ends, 1 after a failure, told on `err`). Throws SourceError for a file
// that cannot be opened at all.
int PlayOnX11(const PlayerOptions& options, std::ostream& err);

}  // namespace lf::x11
