#include "trans/trans_thread.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <utility>

#include "trans/catalogue.h"
#include "trans/engine.h"

namespace lf {

TTransThread::TTransThread(TransitionEngine& engine, int32_t effect, PresentTarget& canvas,
                           Bitmap32&& bitmap, int32_t delay)
    : engine_(engine),
      effect_(effect),
      new_bitmap_(std::move(bitmap)),
      old_bitmap_(engine.SpareBitmap()),
      work_bitmap_(engine.SpareBitmap()),
      canvas_(&canvas),
      delay_(delay),
      width_(new_bitmap_.width()),
      height_(new_bitmap_.height()),
      gathers_(engine.one_present_per_frame()) {
  // The line effects present up to a few dozen rectangles a frame; more
  // only grows the list once.
  frame_presents_.reserve(64);
  // Capture sets every pixel: reused storage of the right size needs no
  // clearing first.
  if (old_bitmap_.width() != width_ || old_bitmap_.height() != height_) old_bitmap_.SetSize(width_, height_);
  canvas.Capture(old_bitmap_);
}

Bitmap32& TTransThread::work_bitmap() {
  if (!work_ready_) {
    work_bitmap_.SetSize(width_, height_);
    work_ready_ = true;
  }
  return work_bitmap_;
}

TTransThread::~TTransThread() {
  // The last owner may be the worker itself, after its completion event was
  // dropped; it cannot wait for its own end.
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

int32_t TTransThread::steps() const { return engine_.trans_steps(); }
Random& TTransThread::random() { return engine_.random(); }
bool TTransThread::stop_requested() const { return engine_.stop_transition(); }

void TTransThread::Start(std::shared_ptr<TTransThread> self, std::function<void()> completion) {
  thread_ = std::thread([self = std::move(self), completion = std::move(completion)] {
    self->Run(completion);
  });
}

void TTransThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TTransThread::Run(const std::function<void()>& completion) {
  Execute();
  SettleComposedFrame();
  engine_.KeepSpare(std::move(new_bitmap_));
  engine_.KeepSpare(std::move(old_bitmap_));
  engine_.KeepSpare(std::move(work_bitmap_));
  engine_.WorkerFinished();
  try {
    engine_.gui().Post(completion);
  } catch (...) {
    // Out of memory while queuing: the event is lost, the engine reaps the
    // thread at its next start.
  }
}

void TTransThread::Execute() {
  // One guard for the whole run: an effect that fails ends where it failed,
  // silently, and the final frame is left out; what it presented of its
  // last frame still shows, as when every present went at once.
  try {
    if (effect_ < 0 || effect_ > kEffectCount) effect_ = 1 + random().Next(kEffectCount);
    src_rect_ = dst_rect_ = Rect{};
    // The effects divide picture sizes by the step count.
    if (steps() < 1) throw std::invalid_argument("transition step count below 1");
    if (IsEffectNumber(effect_)) {
      const EffectEntry& entry = EffectByNumber(effect_);
      entry.routine(*this, entry.variant);
    }
    ShowFrame();
    if (!engine_.skip_final_frame()) {
      const Rect whole{0, 0, width_, height_};
      Show(PresentSource::kNew, whole, whole, PresentKind::kFinalFrame);
    }
  } catch (...) {
    try {
      ShowFrame();
    } catch (...) {
      // Failed again: the run ends as it would have.
    }
  }
}

void TTransThread::BeginFrame() {
  ShowFrame();
  engine_.frame_start_.store(engine_.clock().TickCount());
  ++frame_;
}

void TTransThread::WaitFrame() {
  ShowFrame();
  Clock& clock = engine_.clock();
  const int32_t delay = std::max(delay_, 0);
  const auto slice = static_cast<uint32_t>(std::min(delay, 1));
  for (;;) {
    clock.Sleep(slice);
    // Tick counts wrap: the distance is taken as a signed 32-bit difference.
    const auto diff = static_cast<int32_t>(clock.TickCount() - engine_.frame_start());
    if (std::llabs(static_cast<long long>(diff)) >= delay || stop_requested()) return;
  }
}

void TTransThread::Show(PresentSource source, Rect src, Rect dst, PresentKind kind) {
  src_rect_ = src;
  dst_rect_ = dst;
  const Bitmap32& bitmap = source == PresentSource::kNew   ? new_bitmap_
                           : source == PresentSource::kOld ? old_bitmap_
                                                           : work_bitmap();
  if (gathers_ && kind == PresentKind::kEffect) {
    frame_presents_.push_back(PresentCall{&bitmap, PresentInfo{source, kind, src, dst, frame_}});
    return;
  }
  ShowFrame();
  struct Call {
    PresentTarget* canvas;
    const Bitmap32* bitmap;
    PresentInfo info;
  } call{canvas_, &bitmap, PresentInfo{source, kind, src, dst, kind == PresentKind::kEffect ? frame_ : 0}};
  composed_shown_ = false;
  // One pointer fits std::function's own storage: no allocation per present.
  engine_.gui().Synchronize([c = &call] { c->canvas->Present(*c->bitmap, c->info); });
}

void TTransThread::ShowFrame() {
  if (frame_presents_.empty()) return;
  struct Call {
    PresentTarget* canvas;
    std::span<const PresentCall> frame;
  } call{canvas_, frame_presents_};
  composed_shown_ = false;
  // Shown or failed, the presents are done with: a failure ends the effect.
  struct Clear {
    std::vector<PresentCall>& presents;
    ~Clear() { presents.clear(); }
  } clear{frame_presents_};
  engine_.gui().Synchronize([c = &call] { c->canvas->PresentFrame(c->frame); });
}

Bitmap32* TTransThread::BorrowFrame() {
  Bitmap32* lent = nullptr;
  engine_.gui().Synchronize([this, &lent] { lent = canvas_->LendFrame(); });
  // A target of another size shows frames stretched: those go by copy.
  if (lent != nullptr && (lent->width() != width_ || lent->height() != height_)) return nullptr;
  return lent;
}

void TTransThread::ShowBorrowedFrame() {
  src_rect_ = dst_rect_ = Rect{0, 0, width_, height_};
  const PresentInfo info{PresentSource::kWork, PresentKind::kEffect, src_rect_, dst_rect_, frame_};
  composed_shown_ = false;
  engine_.gui().Synchronize([this, &info] { canvas_->ShowLentFrame(info); });
}

bool TTransThread::ShowComposed(const FrameRecipe& recipe) {
  ShowFrame();
  if (!target_composes_) return false;
  const Rect whole{0, 0, width_, height_};
  struct Call {
    PresentTarget* canvas;
    const FrameRecipe* recipe;
    PresentInfo info;
    bool shown;
  } call{canvas_, &recipe, PresentInfo{PresentSource::kWork, PresentKind::kEffect, whole, whole, frame_}, false};
  // One pointer fits std::function's own storage: no allocation per frame.
  engine_.gui().Synchronize([c = &call] { c->shown = c->canvas->ShowComposedFrame(*c->recipe, c->info); });
  if (!call.shown) {
    target_composes_ = false;
    return false;
  }
  src_rect_ = dst_rect_ = whole;
  composed_shown_ = true;
  return true;
}

void TTransThread::ShowWhole(const FrameRecipe& recipe) {
  if (ShowComposed(recipe)) return;
  const Rect whole{0, 0, width_, height_};
  if (Bitmap32* lent = BorrowFrame()) {
    recipe.MakeFrame(*lent);
    ShowBorrowedFrame();
    return;
  }
  recipe.MakeFrame(work_bitmap());
  ShowWork(whole, whole);
}

void TTransThread::SettleComposedFrame() {
  if (!composed_shown_) return;
  composed_shown_ = false;
  try {
    engine_.gui().Synchronize([this] { canvas_->SettleComposedFrame(); });
  } catch (const std::runtime_error&) {
    // The GUI thread is gone: nothing shows the target any more.
  }
}

}  // namespace lf
