/*
 * Picks the next track: ordered play counts current_ up, shuffled play pops indices off a bag that
 * FillBag refills for the first cycle and, with Loop, for later ones.
 */
#include "media/track_order.h"

#include <numeric>
#include <utility>

namespace lf {

TrackOrder::TrackOrder(int32_t track_count, bool shuffle, bool loop, Random& random)
    : count_(track_count < 0 ? 0 : track_count), shuffle_(shuffle), loop_(loop), random_(random) {}

void TrackOrder::FillBag() {
  bag_.resize(static_cast<size_t>(count_));
  std::iota(bag_.begin(), bag_.end(), 0);
  for (int32_t j = 0; j < count_; ++j) {
    std::swap(bag_[static_cast<size_t>(j)], bag_[static_cast<size_t>(random_.Next(count_))]);
  }
}

bool TrackOrder::Advance() {
  if (shuffle_) {
    // exhausted_ blocks a refill once a cycle without Loop is used up.
    if (bag_.empty() && !exhausted_) FillBag();
    if (bag_.empty()) {
      current_ = -1;
    } else {
      current_ = bag_.back();
      bag_.pop_back();
      if (bag_.empty() && !loop_) exhausted_ = true;
    }
  } else if (current_ >= 0) {
    // Stays past the end (no Loop), where nothing plays any more.
    if (current_ < count_) ++current_;
    // With no tracks and Loop, current_ stays 0, which IsValidTrack rejects.
    if (current_ >= count_ && loop_) current_ = 0;
  }
  return IsValidTrack(current_);
}

}  // namespace lf
