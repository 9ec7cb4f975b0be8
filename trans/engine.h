#pragma once
// The transition engine: StartTransition and the flags through which the GUI
// thread and the transition worker talk.
//
// One engine serves one display (the player, or the configuration panel's
// preview). At most one worker runs at a time. The flags are atomics polled
// without locks: the GUI thread writes stop_transition and skip_final_frame,
// the worker clears transition_running when it has finished.
//
// All calls except the flag readers belong on the GUI thread. The GUI
// thread, clock and random generator must outlive the engine; destroying the
// engine stops a running worker (without its final frame) and waits for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/clock.h"
#include "base/gui_thread.h"
#include "base/random.h"
#include "gfx/bitmap32.h"
#include "present/present_target.h"
#include "trans/trans_thread.h"

namespace lf {

// The worker's completion event (OnTerminate): runs on the GUI thread after
// transition_running has become false; `sender` is the finished worker.
using TerminateEvent = std::function<void(const TTransThread& sender)>;

class TransitionEngine {
 public:
  TransitionEngine(GuiThread& gui, Clock& clock, Random& random);
  ~TransitionEngine();
  TransitionEngine(const TransitionEngine&) = delete;
  TransitionEngine& operator=(const TransitionEngine&) = delete;

  // Replaces what `canvas` shows in (0, 0, W, H) by `bitmap` (W x H) through
  // effect `effect`: 0 copies it at once; 1..116 are the catalogue's effects;
  // any other number plays a random one. `delay` is the minimum frame length
  // in ms, `steps` the step count (at least 1; a smaller count makes the
  // effect fail at once and the old picture stays). The old picture is
  // captured here, on the calling thread; the worker takes `bitmap` (pass
  // it with std::move to spare a copy of the frame).
  // With `wait`, returns only when the transition has ended, servicing the
  // worker's presents meanwhile. `on_terminate` is attached before the
  // worker runs (not called for effect 0).
  // Throws std::logic_error while a transition is running.
  void StartTransition(PresentTarget& canvas, Bitmap32 bitmap, int32_t effect,
                       int32_t delay, int32_t steps, bool wait,
                       TerminateEvent on_terminate = {});

  // TransitionRunning: from the start of StartTransition until the worker
  // has finished (for effect 0, until the copy is done).
  bool transition_running() const { return transition_running_.load(); }
  // StopTransition: asks the worker to end its effect early; cleared by
  // StartTransition.
  bool stop_transition() const { return stop_transition_.load(); }
  void RequestStop() { stop_transition_.store(true); }
  // SkipFinalFrame: the worker leaves out the complete new picture after the
  // effect. Set when the program closes; never cleared.
  bool skip_final_frame() const { return skip_final_frame_.load(); }
  void SetSkipFinalFrame() { skip_final_frame_.store(true); }
  // A worker hands each frame's presents to the GUI thread together, when
  // the frame ends (the default), or each on its own as it is made: the
  // reference the first is checked against.
  bool one_present_per_frame() const { return one_present_per_frame_; }
  void SetOnePresentPerFrame(bool one) { one_present_per_frame_ = one; }
  // TransThread: the running worker, or null.
  const TTransThread* trans_thread() const { return trans_thread_.load(); }
  // TransSteps and FrameStart of the current transition.
  int32_t trans_steps() const { return trans_steps_.load(); }
  uint32_t frame_start() const { return frame_start_.load(); }

  // For closing: stops a running worker without its final frame, services
  // it until it has finished and waits for its thread. Its completion event
  // still runs later if the GUI thread processes it while the engine lives.
  void Shutdown();

  // A bitmap whose storage an ended transition left behind (empty when there
  // is none): composing the next frame into it touches no fresh memory,
  // which at screen size costs as much as composing itself.
  Bitmap32 SpareBitmap();

  GuiThread& gui() { return gui_; }
  Clock& clock() { return clock_; }
  Random& random() { return random_; }

 private:
  friend class TTransThread;

  // Copies the whole of `bitmap` onto `canvas` at once, ignoring errors.
  static void CopyWhole(PresentTarget& canvas, const Bitmap32& bitmap);
  // The worker's last act: flags cleared, bitmaps freed.
  void WorkerFinished();
  void ReapWorker(const TTransThread* worker);
  // Keeps a finished transition's bitmap for the next one, up to a few.
  void KeepSpare(Bitmap32&& bitmap);

  GuiThread& gui_;
  Clock& clock_;
  Random& random_;

  std::atomic<bool> transition_running_{false};
  std::atomic<bool> stop_transition_{false};
  std::atomic<bool> skip_final_frame_{false};
  std::atomic<const TTransThread*> trans_thread_{nullptr};
  bool one_present_per_frame_ = true;  // read by a worker only at its start
  std::atomic<int32_t> trans_steps_{0};
  std::atomic<uint32_t> frame_start_{0};

  // The last worker, kept until its thread has been joined.
  std::shared_ptr<TTransThread> worker_;
  // Completion events posted to the GUI thread check it before touching the
  // engine, which may be gone by the time they run.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  // Written by the worker as it ends, read by the GUI thread.
  std::mutex spare_mutex_;
  std::vector<Bitmap32> spares_;
};

}  // namespace lf
