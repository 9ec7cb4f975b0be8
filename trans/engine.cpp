/*
 * Runs one transition at a time. StartTransition resets the shared flags, then either copies the
 * picture at once for effect 0 or starts a TTransThread. That worker's completion, posted to the
 * GUI thread, runs the caller's event and joins the thread. The engine holds the worker until that
 * join, and keeps a few leftover bitmaps for reuse.
 */
#include "trans/engine.h"

#include <stdexcept>
#include <utility>

namespace lf {

TransitionEngine::TransitionEngine(GuiThread& gui, Clock& clock, Random& random)
    : gui_(gui), clock_(clock), random_(random) {}

TransitionEngine::~TransitionEngine() {
  // Completion events still queued must not call back into a dying owner.
  alive_.reset();
  // Shutdown can run GUI work while it waits, and no exception may leave the destructor.
  try {
    Shutdown();
  } catch (...) {
    // Work that the GUI thread ran meanwhile failed; the worker is gone.
  }
}

void TransitionEngine::StartTransition(PresentTarget& canvas, Bitmap32 bitmap,
                                       int32_t effect, int32_t delay, int32_t steps, bool wait,
                                       TerminateEvent on_terminate) {
  if (transition_running()) throw std::logic_error("a transition is already running");
  // The previous worker has finished; its thread may not have been joined yet.
  ReapWorker(worker_.get());

  // Reseeded from the tick count at each start, so effects that draw random numbers differ between
  // transitions.
  random_.Seed(clock_.TickCount());
  stop_transition_.store(false);
  transition_running_.store(true);
  trans_steps_.store(steps);

  if (effect == 0) {
    CopyWhole(canvas, bitmap);
    KeepSpare(std::move(bitmap));
    transition_running_.store(false);
    return;
  }

  try {
    auto worker = std::make_shared<TTransThread>(*this, effect, canvas, std::move(bitmap), delay);
    // The completion holds a reference to the worker so it outlives its thread. It checks the weak
    // pointer first, so it does nothing once the engine is destroyed.
    std::function<void()> completion = [alive = std::weak_ptr<int>(alive_), this, worker,
                                        on_terminate = std::move(on_terminate)] {
      if (alive.expired()) return;
      if (on_terminate) on_terminate(*worker);
      // Joins only if this worker is still the current one; if a later start replaced it, that
      // start has already joined it.
      ReapWorker(worker.get());
    };
    worker_ = worker;
    trans_thread_.store(worker.get());
    worker->Start(worker, std::move(completion));
  } catch (...) {
    // No worker runs: nothing would ever clear the flags.
    worker_.reset();
    trans_thread_.store(nullptr);
    transition_running_.store(false);
    throw;
  }

  // PumpUntil services the GUI queue, including the worker's presents, so waiting here does not
  // stall the worker.
  if (wait) gui_.PumpUntil([this] { return !transition_running(); });
}

void TransitionEngine::CopyWhole(PresentTarget& canvas, const Bitmap32& bitmap) {
  const Rect whole = bitmap.bounds();
  try {
    canvas.Present(bitmap, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, whole, whole, 0});
  } catch (...) {
  }
}

Bitmap32 TransitionEngine::SpareBitmap() {
  const std::lock_guard<std::mutex> lock(spare_mutex_);
  if (spares_.empty()) return Bitmap32();
  Bitmap32 spare = std::move(spares_.back());
  spares_.pop_back();
  return spare;
}

void TransitionEngine::KeepSpare(Bitmap32&& bitmap) {
  // The three pictures of one transition.
  constexpr size_t kMostKept = 3;
  const std::lock_guard<std::mutex> lock(spare_mutex_);
  if (!bitmap.empty() && spares_.size() < kMostKept) spares_.push_back(std::move(bitmap));
}

void TransitionEngine::WorkerFinished() {
  transition_running_.store(false);
  trans_thread_.store(nullptr);
}

void TransitionEngine::ReapWorker(const TTransThread* worker) {
  if (worker == nullptr || worker_.get() != worker) return;
  worker_->Join();
  worker_.reset();
}

void TransitionEngine::Shutdown() {
  if (!worker_) return;
  // A worker that has already finished only needs joining; stopping it and pumping are only for
  // one still running.
  if (transition_running()) {
    SetSkipFinalFrame();
    RequestStop();
    gui_.PumpUntil([this] { return !transition_running(); });
  }
  ReapWorker(worker_.get());
}

}  // namespace lf
