#pragma once
// Time as the frame loop sees it: a millisecond tick count and sleeping.
//
// The real clock is steady; tests use a fake one whose sleeping only moves
// the tick count forward, so an effect runs without waiting.

#include <atomic>
#include <cstdint>

namespace lf {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps around like GetTickCount.
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override;
};

// Sleeping advances the tick count by the time asked (at least `min_step`
// milliseconds, so that a zero-length sleep still moves time on).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint32_t start = 0, uint32_t min_step = 1) : now_(start), min_step_(min_step) {}
  uint32_t TickCount() override { return now_.load(); }
  void Sleep(uint32_t ms) override {
    now_ += ms < min_step_ ? min_step_ : ms;
    sleeps_++;
  }
  void Advance(uint32_t ms) { now_ += ms; }
  uint64_t sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<uint32_t> now_;
  uint32_t min_step_;
  std::atomic<uint64_t> sleeps_{0};
};

SystemClock& DefaultClock();

}  // namespace lf
