#pragma once
// Preparation off the frame path: while one picture is shown, a worker of
// its own makes the next chosen item ready (read, decoded, scaled) and puts
// it into the image cache, so that the slideshow step only composes.
//
// The worker touches no window and no state of the run other than the
// cache; it calls only the prepare function it was given. Everything else
// is called on the GUI thread.
//
// Closing does not wait for the item in preparation: the worker's cancel
// token is cancelled, the prepare function gives up at its next check point
// (throwing Abandoned), and the abandoned item is neither cached nor
// reported.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/cancel.h"
#include "slideshow/image_cache.h"
#include "slideshow/prepared_picture.h"

namespace lf {

class Preparer {
 public:
  // Makes item `index` ready; throws what makes it fail, or Abandoned once
  // `cancel` is cancelled. Runs on the worker and, for items the worker did
  // not prepare, on the caller's thread, so two calls may run at once.
  using PrepareFn =
      std::function<std::shared_ptr<const PreparedPicture>(int32_t index, const CancelToken& cancel)>;

  enum class Mode { kBackground, kInline };

  // kInline prepares nothing ahead: every Take does the work itself (the
  // design without a worker, for comparisons).
  Preparer(ImageCache& cache, PrepareFn prepare, Mode mode = Mode::kBackground);
  // Abandon(), then waits for the worker to end.
  ~Preparer();
  Preparer(const Preparer&) = delete;
  Preparer& operator=(const Preparer&) = delete;

  // Asks for item `index` to be made ready in the background, unless it is
  // in the cache already. Replaces a request whose work has not begun.
  void Request(int32_t index);

  // Item `index`'s picture, counted as shown now: from the cache; else the
  // worker's result, waiting for it while the worker is on this item; else
  // prepared here and now. Throws what the preparation threw (a background
  // failure is reported once; the next Take tries again).
  std::shared_ptr<const PreparedPicture> Take(int32_t index);

  // Waits until the worker has nothing to do.
  void WaitIdle();

  // For closing, without waiting: the item in preparation is abandoned and
  // the worker ends; later requests are ignored.
  void Abandon();

  ImageCache& cache() { return cache_; }
  // Items made ready by the worker so far, and those it abandoned.
  uint64_t prepared_in_background() const;
  uint64_t abandoned() const;

 private:
  void Run();

  ImageCache& cache_;
  const PrepareFn prepare_;
  const Mode mode_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::optional<int32_t> requested_;  // waiting for the worker
  std::optional<int32_t> working_;    // the worker is on it
  // The worker's last result, until it is taken or replaced: kept here too
  // because the cache may refuse a picture larger than its budget.
  std::optional<int32_t> done_index_;
  std::shared_ptr<const PreparedPicture> done_picture_;
  std::exception_ptr done_error_;
  uint64_t prepared_ = 0;
  uint64_t abandoned_ = 0;
  CancelToken cancel_;
  std::thread thread_;
};

}  // namespace lf
