/*
 * Picks the next slideshow item in one of three orders and sets the slideshow timer's interval.
 * current_image_ is the only position kept: sequential order steps from it, random order draws
 * against the item just shown, and mixed order deals items from a shuffled bag. ChooseFirst resets
 * the position at the start of each run, and ChooseNextCounter steps it after that.
 */
#include "slideshow/scheduler.h"

#include <algorithm>
#include <utility>

namespace lf {

namespace {

// Any value other than 1 or 2 gives sequential order, and so does 0.
DisplayOrder OrderFromSetting(int32_t value) {
  switch (value) {
    case static_cast<int32_t>(DisplayOrder::kRandom):
      return DisplayOrder::kRandom;
    case static_cast<int32_t>(DisplayOrder::kMixed):
      return DisplayOrder::kMixed;
    default:
      return DisplayOrder::kSequential;
  }
}

}  // namespace

Scheduler::Scheduler(int32_t item_count, int32_t display_order, bool intro_item, Random& random)
    : item_count_(std::max(item_count, 0)),
      order_(OrderFromSetting(display_order)),
      intro_(intro_item),
      random_(random) {}

// The modulo needs item_count_ above 0. With 5 items, 4 gives 0, and any value below -1 counts as
// -1.
int32_t Scheduler::NextSequential() const {
  // From -1 the sequence starts at 0.
  return (std::max(current_image_, -1) + 1) % item_count_;
}

int32_t Scheduler::NextRandom(int32_t previous) {
  // Of two items with an intro, item 1 is the only one left.
  if (intro_ && item_count_ == 2) return 1;
  int32_t next = 0;
  do {
    next = random_.Next(item_count_);
  } while (item_count_ >= 2 && next == previous);
  return next;
}

int32_t Scheduler::NextMixed(int32_t previous) {
  const int32_t n = item_count_;
  if (bag_.empty()) {
    bag_.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) bag_[static_cast<size_t>(i)] = i;
    // At least 3N + 1 swaps, and more until the cycle does not begin with
    // the item just shown. One item gets its single swap.
    int32_t swaps = 0;
    do {
      ++swaps;
      const int32_t a = random_.Next(n);
      const int32_t b = random_.Next(n);
      std::swap(bag_[static_cast<size_t>(a)], bag_[static_cast<size_t>(b)]);
    } while (n >= 2 && (swaps < 3 * n + 1 || bag_.back() == previous));
  }
  // Items are taken from the back. With an intro, the caller throws away 0 and pulls the next
  // item.
  const int32_t next = bag_.back();
  bag_.pop_back();
  return next;
}

void Scheduler::ChooseNextCounter(std::string& effect_string) {
  const int32_t n = item_count_;
  // This is kept before the loop so that each redraw is compared with the item last shown, not
  // with a draw that was rejected.
  const int32_t previous = current_image_;
  if (n > 0) {
    // With an intro and more than one item, results of 0 or -1 are drawn again, so the intro item
    // is shown only by ChooseFirst.
    do {
      switch (order_) {
        case DisplayOrder::kSequential:
          current_image_ = NextSequential();
          break;
        case DisplayOrder::kRandom:
          current_image_ = NextRandom(previous);
          break;
        case DisplayOrder::kMixed:
          current_image_ = NextMixed(previous);
          break;
      }
    } while (n > 1 && intro_ && current_image_ <= 0);
  }
  // With an intro and 2 items, this holds from the third step on, because previous is 1 once item
  // 0 has been shown.
  if (n <= 1 || (intro_ && n <= 2 && previous != 0)) effect_string.clear();
}

void Scheduler::ChooseFirst(std::string& effect_string) {
  current_image_ = -1;
  if (intro_ && item_count_ >= 1) {
    current_image_ = 0;
  } else {
    ChooseNextCounter(effect_string);
  }
}

uint32_t DisplayInterval(int32_t seconds, std::span<const MediaItem> items, int32_t shown_index) {
  int64_t s = seconds;
  if (shown_index >= 0 && static_cast<size_t>(shown_index) < items.size()) {
    const int32_t own = items[static_cast<size_t>(shown_index)].item_seconds;
    if (own > 0) s = own;
  }
  // The product is 64-bit, so a large seconds value cannot overflow before it is clamped.
  const int64_t ms = s * 1000;
  if (ms < 1) return 1;
  return static_cast<uint32_t>(std::min<int64_t>(ms, kMaxTimerInterval));
}

bool TimerStaysOn(int32_t item_count, bool video_playing, bool transition_running) {
  return item_count > 1 && !video_playing && !transition_running;
}

}  // namespace lf
