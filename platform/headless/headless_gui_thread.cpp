/*
 * Runs work on the owning thread through one mutex-guarded deque: Synchronize and Post queue tasks
 * and wake the owner, and the owner drains them through RunOne in PumpPending or PumpUntil. A
 * Synchronize caller blocks on finished_ until its task has run, then rethrows what it threw; in
 * kInline mode the caller runs the function itself under inline_mutex_.
 */
#include "platform/headless/headless_gui_thread.h"

#include <chrono>
#include <utility>

namespace lf {

namespace {
// How often PumpUntil looks at its condition when nothing arrives.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
}  // namespace

HeadlessGuiThread::HeadlessGuiThread(Handover handover)
    : handover_(handover), owner_(std::this_thread::get_id()) {}

HeadlessGuiThread::~HeadlessGuiThread() = default;

void HeadlessGuiThread::Synchronize(const std::function<void()>& fn) {
  if (OnGuiThread()) {
    fn();
    return;
  }
  if (handover_ == Handover::kInline) {
    std::lock_guard one_at_a_time(inline_mutex_);
    fn();
    return;
  }
  // The task points at these locals, which stay alive because this call returns only after RunOne
  // sets done under mutex_.
  bool done = false;
  std::exception_ptr error;
  std::unique_lock lock(mutex_);
  tasks_.push_back(Task{&fn, {}, &done, &error});
  queued_.notify_all();
  if (queued_hook_) queued_hook_();
  finished_.wait(lock, [&] { return done; });
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void HeadlessGuiThread::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(Task{nullptr, std::move(fn), nullptr, nullptr});
  queued_.notify_all();
  if (queued_hook_) queued_hook_();
}

bool HeadlessGuiThread::RunOne(std::unique_lock<std::mutex>& lock) {
  if (tasks_.empty()) return false;
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  lock.unlock();
  if (task.sync != nullptr) {
    std::exception_ptr error;
    try {
      (*task.sync)();
    } catch (...) {
      error = std::current_exception();
    }
    // The flag is set under the lock, so the waiter's predicate cannot miss it.
    lock.lock();
    *task.error = error;
    *task.done = true;
    finished_.notify_all();
    return true;
  }
  // A posted task's exception reaches whoever pumps, as an exception escaping
  // a message handler would.
  struct Relock {
    std::unique_lock<std::mutex>& lock;
    ~Relock() { lock.lock(); }
  } relock{lock};
  task.posted();
  return true;
}

size_t HeadlessGuiThread::PumpPending() {
  std::unique_lock lock(mutex_);
  size_t ran = 0;
  // Counts down from the size at entry, so tasks queued by running tasks wait for the next pump:
  // with 3 queued, if the first posts another, 3 run and 1 stays.
  for (size_t n = tasks_.size(); n > 0 && RunOne(lock); --n) ++ran;
  return ran;
}

void HeadlessGuiThread::PumpUntil(const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (RunOne(lock)) {
      lock.unlock();
      const bool finished = done();
      lock.lock();
      if (finished) return;
    }
    lock.unlock();
    if (done()) return;
    lock.lock();
    // Wakes at most every kPollInterval, so a condition changed without queuing work is still
    // seen.
    queued_.wait_for(lock, kPollInterval, [&] { return !tasks_.empty(); });
  }
}

}  // namespace lf
