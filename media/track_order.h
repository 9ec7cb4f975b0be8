#pragma once
// Which track of the playlist comes next: in order, or shuffled in cycles
// (ShuffleBag), once through or for ever (Loop).
//
// Plain logic on the GUI thread; the run's media (media/run_media.h) asks it
// each time a track has ended.

#include <cstdint>
#include <span>
#include <vector>

#include "base/random.h"

namespace lf {

class TrackOrder {
 public:
  TrackOrder(int32_t track_count, bool shuffle, bool loop, Random& random);

  // CurrentMusic: the track that plays or has just ended; 0 at the start,
  // -1 once a shuffled playlist without Loop is used up. Ordered playlists
  // may run past the last index, which ends them too.
  int32_t current() const { return current_; }
  bool IsValidTrack(int32_t index) const { return index >= 0 && index < count_; }

  // Moves current() on to the next track and returns whether one is left.
  // Shuffled, a cycle is one random permutation of every track drawn with
  // swaps (entry j with a random entry, j from 0 up) and taken from its
  // end; with Loop a new one is drawn when it is used up.
  bool Advance();

  std::span<const int32_t> shuffle_bag() const { return bag_; }
  bool shuffle_exhausted() const { return exhausted_; }

 private:
  void FillBag();

  int32_t count_;
  bool shuffle_;
  bool loop_;
  Random& random_;
  int32_t current_ = 0;
  std::vector<int32_t> bag_;
  bool exhausted_ = false;
};

}  // namespace lf
