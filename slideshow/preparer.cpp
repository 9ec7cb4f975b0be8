/*
 * Passes one item at a time from the GUI thread to an optional worker thread and back. Request
 * stores a single pending index, Run takes it, calls the prepare function outside the lock and
 * leaves the result or its exception in the done slot, and Take collects it or else reads the
 * cache or prepares the item itself. One mutex guards every field the two threads share. The
 * condition variable is notified after a request, an abandon and each finished item, so Take,
 * WaitIdle and Run recheck their conditions.
 */
#include "slideshow/preparer.h"

#include <utility>

namespace lf {

Preparer::Preparer(ImageCache& cache, PrepareFn prepare, Mode mode)
    : cache_(cache), prepare_(std::move(prepare)), mode_(mode) {
  // The body runs after every member is initialized, so the worker never sees a half-built object;
  // in kInline mode no thread exists and Request does nothing.
  if (mode_ == Mode::kBackground) thread_ = std::thread([this] { Run(); });
}

Preparer::~Preparer() {
  Abandon();
  if (thread_.joinable()) thread_.join();
}

void Preparer::Abandon() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    requested_.reset();
  }
  // Cancelled outside the lock, so a prepare call on the worker or inside Take can stop at its
  // next check point.
  cancel_.Cancel();
  changed_.notify_all();
}

void Preparer::Request(int32_t index) {
  if (mode_ != Mode::kBackground) return;
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    // A held failure does not count here, so a failed item can be requested again.
    if (working_ == index || (done_index_ == index && done_picture_)) return;
    if (cache_.Contains(index)) {
      requested_.reset();
      return;
    }
    // Only one request is kept: a newer index overwrites one the worker has not picked up yet.
    requested_ = index;
  }
  changed_.notify_all();
}

std::shared_ptr<const PreparedPicture> Preparer::Take(int32_t index) {
  {
    std::unique_lock lock(mutex_);
    // Blocks only while the worker is on this very index; work on another index does not block,
    // and the item is then prepared below, alongside the worker.
    changed_.wait(lock, [&] { return working_ != index; });
    if (requested_ == index) requested_.reset();
    // The done slot is emptied on each match, so a background result or failure is handed out
    // once.
    if (done_index_ == index) {
      auto picture = std::move(done_picture_);
      const std::exception_ptr error = std::exchange(done_error_, nullptr);
      done_index_.reset();
      if (error) std::rethrow_exception(error);
      // Counted as shown now, if the cache kept it.
      if (auto cached = cache_.Find(index)) return cached;
      if (picture) return picture;
    }
  }
  if (auto cached = cache_.Find(index)) return cached;
  // Runs without the lock; if it throws, Abandoned included, nothing is cached and the exception
  // reaches the caller.
  auto picture = prepare_(index, cancel_);
  cache_.Insert(index, picture);
  return picture;
}

void Preparer::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !working_ && !requested_; });
}

uint64_t Preparer::prepared_in_background() const {
  std::lock_guard lock(mutex_);
  return prepared_;
}

uint64_t Preparer::abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

void Preparer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || requested_; });
    if (stop_) return;
    const int32_t index = *requested_;
    requested_.reset();
    working_ = index;
    // The previous result is dropped before new work starts, so only the latest finished item is
    // ever held.
    done_index_.reset();
    done_picture_.reset();
    done_error_ = nullptr;
    lock.unlock();

    std::shared_ptr<const PreparedPicture> picture;
    std::exception_ptr error;
    bool abandoned = false;
    // An item cached since the request is skipped, and nothing is reported or counted.
    if (!cache_.Contains(index)) {
      try {
        picture = prepare_(index, cancel_);
        cache_.Insert(index, picture);
      } catch (const Abandoned&) {
        abandoned = true;  // closing: nothing to keep, nothing to report
      } catch (...) {
        error = std::current_exception();
      }
    }

    lock.lock();
    working_.reset();
    if (abandoned) ++abandoned_;
    // Failures count toward prepared_ as well; abandoned and skipped items leave the done slot
    // empty.
    if (picture || error) {
      done_index_ = index;
      done_picture_ = std::move(picture);
      done_error_ = error;
      ++prepared_;
    }
    changed_.notify_all();
  }
}

}  // namespace lf
