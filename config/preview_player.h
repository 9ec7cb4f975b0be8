#pragma once
// The effect preview's playing, without a window: the two pictures at the
// frame's size, the request, and a transition engine of its own that plays
// each preview onto the frame's present target, 32 steps of at least 10 ms,
// as the slideshow plays its transitions.
//
// All calls belong on the GUI thread. A call that waits for a worker keeps
// servicing the GUI thread meanwhile, so timer ticks and clicks that arrive
// then are taken (a click's request stays pending) without starting anything.

#include <array>
#include <cstdint>
#include <memory>

#include "base/clock.h"
#include "base/gui_thread.h"
#include "base/random.h"
#include "config/preview_pictures.h"
#include "config/preview_request.h"
#include "gfx/bitmap32.h"
#include "present/present_target.h"
#include "trans/engine.h"

namespace lf {

class PreviewPlayer {
 public:
  static constexpr int32_t kFrameDelay = 10;
  static constexpr int32_t kSteps = 32;

  // `gui`, `clock`, `random` and `target` must outlive the player.
  PreviewPlayer(GuiThread& gui, Clock& clock, Random& random, PresentTarget& target);
  // Stops a running preview and waits for it.
  ~PreviewPlayer();
  PreviewPlayer(const PreviewPlayer&) = delete;
  PreviewPlayer& operator=(const PreviewPlayer&) = delete;

  // Stops a running preview, without its last frame, and waits for it.
  void Stop();
  // Stops a running preview, draws the pictures at width x height and shows
  // at once the one the frame rests on. The target must have that size.
  void SetSize(int32_t width, int32_t height);

  // A click in the effect list: a running preview stops, and the next tick
  // plays the selected effect.
  void EffectClicked();
  // The timer's tick; `selected` is the selected effect's number, 0 when
  // nothing is selected. True when a preview started.
  bool Tick(int32_t selected);

  bool running() const { return engine_ && engine_->transition_running(); }
  const PreviewRequest& request() const { return request_; }
  const Bitmap32& picture(PreviewPicture which) const { return pictures_[static_cast<size_t>(which)]; }
  // The running worker, or null.
  const TTransThread* worker() const { return engine_ ? engine_->trans_thread() : nullptr; }

 private:
  GuiThread& gui_;
  Clock& clock_;
  Random& random_;
  PresentTarget& target_;
  PreviewRequest request_;
  std::array<Bitmap32, 2> pictures_;
  // Null while a stop waits for the worker.
  std::unique_ptr<TransitionEngine> engine_;
};

}  // namespace lf
