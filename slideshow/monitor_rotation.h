#pragma once
// Which monitor a picture goes to when a run covers several monitors.
//
// The first picture of a run comes at once and shows on every monitor; from
// then on each picture goes to one monitor, the next in turn after the one
// that got the last, in the system's order (the primary first). With two
// monitors the pictures alternate; with one, every picture goes to it.
// Only pictures that were composed take a turn: a clip, the desktop frame or
// a picture that failed leaves the turn where it is.

#include <cstddef>

namespace lf {

class MonitorRotation {
 public:
  // `count` monitors; none is taken as one.
  explicit MonitorRotation(size_t count) : count_(count == 0 ? 1 : count) {}

  size_t count() const { return count_; }
  // The monitor whose turn it is.
  size_t next() const { return next_; }
  // A picture went to next(): the turn passes on.
  void Advance() { next_ = (next_ + 1) % count_; }

 private:
  size_t count_;
  size_t next_ = 0;
};

}  // namespace lf
