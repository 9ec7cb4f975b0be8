#pragma once
// A GUI thread without a window system: a queue that the owning thread
// services. Serves the tests, `lumaframer render` and the benchmarks.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "base/gui_thread.h"

namespace lf {

class HeadlessGuiThread final : public GuiThread {
 public:
  enum class Handover {
    // Synchronized calls wait in the queue until the owner pumps it, as
    // they would with a real message loop.
    kQueued,
    // Synchronized calls run at once on the calling thread, one at a time
    // but beside the owner's own work: no thread switch per present. For
    // drivers that only wait while a worker runs (benchmarks, `render`,
    // effect tests).
    kInline,
  };

  // The constructing thread becomes the GUI thread.
  explicit HeadlessGuiThread(Handover handover = Handover::kQueued);
  ~HeadlessGuiThread() override;

  HeadlessGuiThread(const HeadlessGuiThread&) = delete;
  HeadlessGuiThread& operator=(const HeadlessGuiThread&) = delete;

  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  void PumpUntil(const std::function<bool()>& done) override;

  // On the GUI thread: runs what is queued now; returns how many ran.
  size_t PumpPending();
  // Runs on whichever thread queues work, right after it did: a GUI thread
  // that sleeps elsewhere than in PumpUntil (an X event loop) wakes through
  // it. Set before any other thread queues work.
  void SetQueuedHook(std::function<void()> hook) { queued_hook_ = std::move(hook); }
  bool OnGuiThread() const { return std::this_thread::get_id() == owner_; }

 private:
  struct Task {
    const std::function<void()>* sync = nullptr;  // a waiting Synchronize
    std::function<void()> posted;
    bool* done = nullptr;
    std::exception_ptr* error = nullptr;
  };

  // Runs one queued task if there is one; false when the queue was empty.
  bool RunOne(std::unique_lock<std::mutex>& lock);

  const Handover handover_;
  const std::thread::id owner_;
  std::mutex mutex_;
  std::mutex inline_mutex_;  // one synchronised call at a time in kInline mode
  std::condition_variable queued_;    // the owner waits for work
  std::condition_variable finished_;  // callers of Synchronize wait for their task
  std::deque<Task> tasks_;
  std::function<void()> queued_hook_;
};

}  // namespace lf
