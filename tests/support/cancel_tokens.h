#pragma once
// Cancel tokens for the tests of abandoned work: one that counts how often
// the work looks at it and turns cancelled at a chosen look, and one that
// holds the work at a chosen look until another token is cancelled, so that
// a test knows the work is under way when it asks it to stop.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/cancel.h"

namespace lf::test {

// Cancelled from look number `cancel_at` on (1 is the first look; 0 never).
class CountingToken final : public CancelToken {
 public:
  explicit CountingToken(uint64_t cancel_at = 0) : cancel_at_(cancel_at) {}
  bool cancelled() const noexcept override {
    const uint64_t look = looks_.fetch_add(1) + 1;
    return (cancel_at_ != 0 && look >= cancel_at_) || CancelToken::cancelled();
  }
  uint64_t looks() const { return looks_.load(); }

 private:
  const uint64_t cancel_at_;
  mutable std::atomic<uint64_t> looks_{0};
};

// Answers for the token it follows (none: never cancelled). At look number
// `hold_at` it keeps the work waiting there until that token is cancelled
// (or `limit` has passed, after which the work goes on as if nothing had
// happened).
class HoldingToken final : public CancelToken {
 public:
  explicit HoldingToken(uint64_t hold_at, std::chrono::milliseconds limit = std::chrono::seconds(30))
      : hold_at_(hold_at), limit_(limit) {}

  void Follow(const CancelToken& outer) { outer_ = &outer; }

  bool cancelled() const noexcept override {
    if (looks_.fetch_add(1) + 1 == hold_at_) {
      held_ = true;
      const auto until = std::chrono::steady_clock::now() + limit_;
      while (!Outer() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return Outer();
  }

  // Waits (at most `limit`) until the work is held; true when it is.
  bool WaitHeld() const {
    const auto until = std::chrono::steady_clock::now() + limit_;
    while (!held_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return held_;
  }

 private:
  bool Outer() const noexcept {
    const CancelToken* outer = outer_.load();
    return outer != nullptr && outer->cancelled();
  }

  const uint64_t hold_at_;
  const std::chrono::milliseconds limit_;
  std::atomic<const CancelToken*> outer_{nullptr};
  mutable std::atomic<uint64_t> looks_{0};
  mutable std::atomic<bool> held_{false};
};

}  // namespace lf::test
