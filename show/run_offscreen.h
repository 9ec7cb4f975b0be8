#pragma once
// A whole screen saver played off screen: the player's slideshow on an
// in-memory display, driven by a virtual clock and a seeded generator, so a
// run of minutes takes as long as its drawing and plays the same every time.
//
// What the screen shows is sampled at chosen moments of the virtual time.
// A clip item shows as the player frames it: the background with the clip's
// panel black, for the clip's own time where its header gives one.
//
// A run may cover several monitors: they stand side by side from the left,
// top-aligned, and every sampled picture shows them all (black where no
// monitor reaches).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "gfx/bitmap32.h"
#include "payload/reader.h"

namespace lf {

struct OffscreenMonitor {
  int32_t width = 0;
  int32_t height = 0;
};

// What a steered run does next (a preview's next and previous).
struct OffscreenSteer {
  enum class Action { kGoOn, kNext, kShow, kStop };
  Action action = Action::kGoOn;
  int32_t item = 0;  // the item kShow shows
};

struct OffscreenOptions {
  std::filesystem::path saver;  // the screen saver file
  // The primary monitor, and the others right of it in order.
  int32_t width = 640;
  int32_t height = 480;
  std::vector<OffscreenMonitor> other_monitors;
  uint32_t seed = 1;
  // What the desktop shows when the run starts from it (DesktopStart), over
  // all the monitors; black when empty or where it does not reach.
  Bitmap32 desktop;
  int64_t cache_budget = int64_t{256} * 1024 * 1024;
  // When set, asked before each sample with the item shown last: the run
  // goes on, shows the next item now (by the order rules) or a given one, or
  // ends (no more samples). Not asked while a clip plays.
  std::function<OffscreenSteer(int32_t shown_item)> steer;
};

struct OffscreenReport {
  uint64_t steps = 0;        // slideshow timer ticks
  uint64_t transitions = 0;  // animated transitions started
  uint64_t failed_loads = 0;
  uint64_t clips = 0;  // clips played (framed: the background, the panel black)
  int64_t peak_cache_bytes = 0;
};

// Called for each sample time, in order, with the picture the screen shows
// then (after every present made at or before that time).
using OffscreenSink = std::function<void(uint32_t ms, const Bitmap32& picture)>;

// Plays the saver from virtual time 0 until the last of `sample_ms` (which
// must be sorted) and hands each sample to `sink`. Throws PayloadError or
// SourceError for a file without a readable payload, std::invalid_argument
// for monitors that together exceed the largest bitmap.
OffscreenReport PlayOffscreen(const OffscreenOptions& options, const std::vector<uint32_t>& sample_ms,
                              const OffscreenSink& sink);

}  // namespace lf
