/*
 * Shows the transition preview as a sunken black static control inside its parent. The public
 * class holds only a pointer to Impl, which creates the control when constructed and destroys it
 * when destroyed. The constructor places it at once, and Relayout moves it again at a new DPI by
 * scaling its design-pixel rectangle.
 */
#include "config/win32/transition_preview.h"

#include "platform/win32/window.h"

namespace lf::win32 {

// The frame alone for now: a sunken static control.
class TransitionPreview::Impl {
 public:
  Impl(HWND parent, SelectedEffect selected) : selected_(std::move(selected)) {
    frame_ = CreateWindowExA(WS_EX_STATICEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 0, 0, 0, 0,
                             parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~Impl() {
    if (frame_ != nullptr) DestroyWindow(frame_);
  }
  HWND frame_ = nullptr;
  SelectedEffect selected_;
};

TransitionPreview::TransitionPreview(HWND parent, const RECT& frame, UINT dpi, SelectedEffect selected)
    : impl_(std::make_unique<Impl>(parent, std::move(selected))) {
  Relayout(frame, dpi);
}

TransitionPreview::~TransitionPreview() = default;

HWND TransitionPreview::hwnd() const { return impl_->frame_; }

void TransitionPreview::Relayout(const RECT& frame, UINT dpi) {
  // Width and height are right minus left and bottom minus top: {10, 20, 110, 80} gives 100 by 60
  // before scaling.
  SetWindowPos(impl_->frame_, nullptr, Scale(frame.left, dpi), Scale(frame.top, dpi),
               Scale(frame.right - frame.left, dpi), Scale(frame.bottom - frame.top, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TransitionPreview::EffectClicked() {}

}  // namespace lf::win32
