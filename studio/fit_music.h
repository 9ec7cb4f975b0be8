#pragma once
// How long a show plays against how long its music plays, and fitting the
// one to the other. The show's time is counted as the player spends it: the
// first item shows for its time (its transition runs within it); every
// later picture first plays its transition, then the slideshow timer starts
// on its time; a clip plays for the length its header gives, arrives without
// a transition and its successor's transition follows it. A transition lasts
// the frames the engine shows for the screen's size at the step count of its
// width and the effect speed (effect_frames.h), the slideshow's frame delay
// each; with several effects chosen, their mean. "none" takes nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "studio/json_doc.h"
#include "studio/project.h"

namespace lf::studio {

struct TrackTime {
  std::string name;
  std::optional<uint64_t> ms;  // nothing: missing, or its headers do not say
};

struct ShowTime {
  uint64_t show_ms = 0;
  uint64_t transition_ms = 0;  // one transition
  size_t transitions = 0;
  std::vector<std::optional<uint64_t>> item_ms;  // each item's share, transition included
  std::vector<TrackTime> tracks;
  // The playlist's length; nothing when a track's is unknown or there is no music.
  std::optional<uint64_t> music_ms;
  std::vector<std::string> unknown_clips;  // clips whose length is not known (counted as 0)
};

// The screen the show plays on, in device pixels; a height of 0 is 9/16 of the width.
struct ScreenSize {
  int32_t width = 1920;
  int32_t height = 0;
};

// The mean frame count of the chosen effects on a screen at a step count,
// or nothing while they are still being counted (frame_counts.h); empty:
// counted on the spot (MeanEffectFrames).
using EffectFramesMean = std::function<std::optional<double>(const std::vector<int32_t>& effects, int32_t width,
                                                             int32_t height, int32_t steps)>;

// Thrown (status 503) when the transitions' frames are still being counted.
class StillCounting : public StudioError {
 public:
  StillCounting() : StudioError(503, "The effects' frames are still being counted; try again in a moment.") {}
};

// The effects the show picks from, and the screen and step count their
// frames are counted at.
struct TransitionScreen {
  std::vector<int32_t> effects;
  int32_t width = 0, height = 0, steps = 0;
};
TransitionScreen TransitionsOf(const Json& manifest, ScreenSize screen);

// Measures `manifest` (files counting from `folder`) for `screen`; throws
// StillCounting.
ShowTime MeasureShow(const Json& manifest, const std::filesystem::path& folder, ScreenSize screen,
                     const EffectFramesMean& frames = {});

struct FitRequest {
  bool weighted = false;  // by each item's current time, else evenly
  std::optional<std::vector<size_t>> items;  // the chosen ones; nothing: all
  ScreenSize screen;
  EffectFramesMean frames;
};

struct FitResult {
  ShowTime before;
  ShowTime after;
  std::vector<size_t> changed;  // items whose time was set
  bool clamped = false;  // the settings' range kept the show from the music's length
};

// Sets the display time of the chosen pictures (clips keep theirs) in whole
// seconds within the Seconds setting's range, so that the show lasts as long
// as the music. Throws StudioError: 422 without music or with a track of
// unknown length, 400 for an item number beyond the list or a choice
// without pictures, StillCounting while the frames are being counted.
FitResult FitToMusic(Json& manifest, const std::filesystem::path& folder, const FitRequest& request);

// The fit's answer for the page: "show_ms", "music_ms", "transition_ms",
// "tracks" [{name, duration_ms}]...
Json ShowTimeJson(const ShowTime& time);

}  // namespace lf::studio
