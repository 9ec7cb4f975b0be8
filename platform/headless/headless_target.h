#pragma once
// A present target in memory: every present is copied into a picture of the
// target's size, and can be recorded with the picture it left behind.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gfx/bitmap32.h"
#include "present/present_target.h"

namespace lf {

struct PresentRecord {
  PresentInfo info;
  // The whole picture after this present (kept only with kPresentsAndPictures).
  std::optional<Bitmap32> picture;
  // Which hand-over brought it, counting Present, PresentFrame, ShowLentFrame
  // and ShowComposedFrame calls from 1.
  uint64_t handover = 0;
};

class HeadlessTarget final : public PresentTarget {
 public:
  enum class Recording { kNone, kPresents, kPresentsAndPictures };

  // Called once per completed frame with the picture as that frame left it:
  // `info` is the frame's last present. Frames are the runs of presents with
  // the same kind and frame number.
  using FrameHook = std::function<void(const PresentInfo& info, const Bitmap32& picture)>;

  HeadlessTarget(int32_t width, int32_t height, Recording recording = Recording::kNone);

  void Capture(Bitmap32& into) override;
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override;
  void PresentFrame(std::span<const PresentCall> frame) override;
  // Lends frames only after SetLendsFrames(true), as a screen's surface does.
  Bitmap32* LendFrame() override;
  void ShowLentFrame(const PresentInfo& info) override;
  void SetLendsFrames(bool lends) { lends_frames_ = lends; }
  uint64_t lent_frames_shown() const { return lent_frames_shown_; }
  // Takes composed frames only after SetComposesFrames(true), and makes each
  // into its picture at once.
  bool ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) override;
  void SetComposesFrames(bool composes) { composes_frames_ = composes; }
  uint64_t composed_frames_shown() const { return composed_frames_shown_; }

  // Reports the frame still open to the frame hook (call after a transition).
  void FinishFrames();

  // Runs on the GUI thread before each present is applied; may throw, which
  // makes the present fail.
  void SetPresentHook(std::function<void(const PresentInfo&)> hook) { present_hook_ = std::move(hook); }
  void SetFrameHook(FrameHook hook) { frame_hook_ = std::move(hook); }

  Bitmap32& picture() { return picture_; }
  const Bitmap32& picture() const { return picture_; }
  const std::vector<PresentRecord>& records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  uint64_t present_count() const { return present_count_; }

 private:
  // Applies one present: `apply` changes the picture.
  template <typename Apply>
  void Record(const PresentInfo& info, Apply&& apply);

  Bitmap32 picture_;
  Bitmap32 lent_;
  bool lends_frames_ = false;
  uint64_t lent_frames_shown_ = 0;
  bool composes_frames_ = false;
  uint64_t composed_frames_shown_ = 0;
  Recording recording_;
  std::vector<PresentRecord> records_;
  std::function<void(const PresentInfo&)> present_hook_;
  FrameHook frame_hook_;
  std::optional<PresentInfo> open_frame_;
  uint64_t present_count_ = 0;
  uint64_t handovers_ = 0;
  bool in_frame_ = false;  // inside PresentFrame: its presents share a hand-over
};

}  // namespace lf
