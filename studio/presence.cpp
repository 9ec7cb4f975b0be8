/*
 * Keeps the latest heartbeat or stream time and the count of open streams under one mutex. An
 * earlier time never moves that moment back, and the count never drops below zero.
 */
#include "studio/presence.h"

namespace lf::studio {

Presence::Presence(Clock::duration limit, Clock::time_point start) : limit_(limit), last_(start) {}

void Presence::Heartbeat(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (now > last_) last_ = now;
}

void Presence::StreamOpened(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  ++streams_;
  if (now > last_) last_ = now;
}

void Presence::StreamClosed(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (streams_ > 0) --streams_;
  if (now > last_) last_ = now;
}

bool Presence::Gone(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  return streams_ == 0 && now - last_ >= limit_;
}

}  // namespace lf::studio
