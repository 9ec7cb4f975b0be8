/*
 * Keeps an in-memory picture that every present changes through Record. Record runs the present
 * hook, ends the open frame when kind or frame number changes, applies the change, and counts and
 * optionally records it. handovers_ grows once per call, except that PresentFrame counts once for
 * all its presents by setting in_frame_.
 */
#include "platform/headless/headless_target.h"

#include <utility>

#include "present/frame_recipe.h"
#include "present/lent_frame.h"

namespace lf {

HeadlessTarget::HeadlessTarget(int32_t width, int32_t height, Recording recording)
    : picture_(width, height), recording_(recording) {}

void HeadlessTarget::Capture(Bitmap32& into) {
  CopyOrZero(into, picture_);
}

template <typename Apply>
void HeadlessTarget::Record(const PresentInfo& info, Apply&& apply) {
  if (present_hook_) present_hook_(info);
  // The frame hook sees the picture before this present of a new frame changes it.
  if (open_frame_ && (open_frame_->kind != info.kind || open_frame_->frame != info.frame)) {
    FinishFrames();
  }
  apply();
  ++present_count_;
  if (!in_frame_) ++handovers_;
  // A frame is tracked only while a frame hook is set, so FinishFrames reports nothing without
  // one.
  if (frame_hook_) open_frame_ = info;
  if (recording_ != Recording::kNone) {
    PresentRecord record{info, std::nullopt, handovers_};
    if (recording_ == Recording::kPresentsAndPictures) record.picture = picture_;
    records_.push_back(std::move(record));
  }
}

void HeadlessTarget::Present(const Bitmap32& bitmap, const PresentInfo& info) {
  Record(info, [&] { StretchNearest(picture_, info.dst, bitmap, info.src); });
}

void HeadlessTarget::PresentFrame(std::span<const PresentCall> frame) {
  ++handovers_;
  in_frame_ = true;
  try {
    PresentTarget::PresentFrame(frame);
  } catch (...) {
    in_frame_ = false;
    throw;
  }
  in_frame_ = false;
}

Bitmap32* HeadlessTarget::LendFrame() { return lends_frames_ ? LendLike(lent_, picture_) : nullptr; }

void HeadlessTarget::ShowLentFrame(const PresentInfo& info) {
  Record(info, [&] { ShowLent(picture_, lent_, info); });
  ++lent_frames_shown_;
}

bool HeadlessTarget::ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) {
  if (!composes_frames_ || recipe.bounds() != picture_.bounds()) return false;
  Record(info, [&] { recipe.MakeFrame(picture_); });
  ++composed_frames_shown_;
  return true;
}

void HeadlessTarget::FinishFrames() {
  if (!open_frame_) return;
  const PresentInfo info = *open_frame_;
  open_frame_.reset();
  if (frame_hook_) frame_hook_(info, picture_);
}

}  // namespace lf
