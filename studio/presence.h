#pragma once
// Whether a page is still open. A page keeps the event stream open and also
// sends a heartbeat; browsers throttle timers in background tabs, so the
// stream counts as presence on its own, and a heartbeat need only come now
// and then. The studio ends when no page has been there for the limit, but
// never while a build runs (the caller checks that).

#include <chrono>
#include <mutex>

namespace lf::studio {

class Presence {
 public:
  using Clock = std::chrono::steady_clock;

  // The limit counts from `start` too: the browser has that long to open
  // the page.
  Presence(Clock::duration limit, Clock::time_point start);

  void Heartbeat(Clock::time_point now);
  void StreamOpened(Clock::time_point now);
  void StreamClosed(Clock::time_point now);

  // No stream open, and no heartbeat or stream within the limit.
  bool Gone(Clock::time_point now) const;

 private:
  mutable std::mutex mutex_;
  Clock::duration limit_;
  Clock::time_point last_;
  int streams_ = 0;
};

}  // namespace lf::studio
