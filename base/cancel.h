#pragma once
// Abandoning long work from another thread. The owner of the work cancels a
// token; the work looks at it at its check points (between rows, scans,
// strips, pieces) and ends there by throwing Abandoned, releasing what it
// holds on the way out.

#include <atomic>

namespace lf {

// Thrown by work that was asked to stop. Deliberately not a std::exception:
// the guards that drop one failed item (`catch (const std::exception&)`) and
// go on with the next step must not take an abandon for a damaged file.
struct Abandoned {
  const char* what() const noexcept { return "abandoned"; }
};

class CancelToken {
 public:
  CancelToken() = default;
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;
  // Virtual so that tests can cancel at a chosen check point.
  virtual ~CancelToken() = default;

  // Callable from any thread; the work stops at its next check point.
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
  virtual bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

// A check point: throws Abandoned when `token` (null for work that cannot
// be abandoned) was cancelled.
inline void ThrowIfCancelled(const CancelToken* token) {
  if (token != nullptr && token->cancelled()) throw Abandoned();
}

}  // namespace lf
