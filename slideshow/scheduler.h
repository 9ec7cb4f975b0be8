#pragma once
// The slideshow's order rules: which item of the image table comes next
// (ChooseNextCounter), and when the slideshow timer runs and for how long.
//
// Plain logic on the GUI thread; the run (slideshow/run.h) drives it from the
// timer and the transition worker's completion.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/random.h"
#include "payload/records.h"

namespace lf {

enum class DisplayOrder : int32_t { kSequential = 0, kRandom = 1, kMixed = 2 };

class Scheduler {
 public:
  // `display_order` as stored: values outside 0..2 play in sequence (left
  // alone they would never advance, and with an intro item never return).
  Scheduler(int32_t item_count, int32_t display_order, bool intro_item, Random& random);

  // CurrentImage: the item the next slideshow step shows; -1 before the
  // first choice.
  int32_t current_image() const { return current_image_; }
  void set_current_image(int32_t index) { current_image_ = index; }

  // Sets current_image() to the next item by the order rules. Clears
  // `effect_string` (for the rest of the run: later pictures come without
  // animation) when there is at most one item, or an intro item and at most
  // one other that has just been shown.
  void ChooseNextCounter(std::string& effect_string);

  // The first item of a run: the intro item when there is one and at least
  // one item, otherwise the first choice of the order rules.
  void ChooseFirst(std::string& effect_string);

  int32_t item_count() const { return item_count_; }
  DisplayOrder order() const { return order_; }
  bool intro_item() const { return intro_; }
  // ImageBag (mixed order): items not yet shown in this cycle, taken from the end.
  std::span<const int32_t> image_bag() const { return bag_; }

 private:
  int32_t NextSequential() const;
  int32_t NextRandom(int32_t previous);
  int32_t NextMixed(int32_t previous);

  int32_t item_count_;
  DisplayOrder order_;
  bool intro_;
  Random& random_;
  int32_t current_image_ = -1;
  std::vector<int32_t> bag_;
};

// Longest timer interval the system takes (USER_TIMER_MAXIMUM).
inline constexpr uint32_t kMaxTimerInterval = 0x7FFFFFFF;

// The slideshow timer's interval after item `shown_index` has been shown, in
// ms: its own display time (ItemSeconds) when that is above 0, else
// `seconds`. An index outside the table counts as no item. A hand-edited
// setting of 0 seconds or less gives 1 ms (the timer then fires at once), a
// huge one the longest interval the system takes.
uint32_t DisplayInterval(int32_t seconds, std::span<const MediaItem> items, int32_t shown_index);

// Whether a slideshow step leaves the timer running: only with more than
// one item, no video playing and no transition running (a transition's end
// switches it on again).
bool TimerStaysOn(int32_t item_count, bool video_playing, bool transition_running);

}  // namespace lf
