#include "dialog/win32/transition_preview.h"

#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "base/clock.h"
#include "base/random.h"
#include "config/preview_player.h"
#include "platform/win32/win32_display_surface.h"
#include "platform/win32/win32_gui_thread.h"
#include "platform/win32/window.h"

namespace lf::win32 {
namespace {

constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT kPreviewTimerMs = 200;
// The bevel's width at 96 DPI.
constexpr int kBevel = 1;

// The lowered bevel around the picture; its timer drives the previews.
class FrameWindow final : public Window {
 public:
  explicit FrameWindow(std::function<void()> on_tick) : on_tick_(std::move(on_tick)) {}
  void SetBevel(int width) { bevel_ = width; }

 protected:
  // The picture window covers the rest.
  bool OnEraseBackground(HDC) override { return true; }
  void OnPaint(HDC dc, const RECT&) override {
    RECT r{};
    GetClientRect(hwnd(), &r);
    const HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW), light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    const RECT top{r.left, r.top, r.right, r.top + bevel_}, left{r.left, r.top, r.left + bevel_, r.bottom};
    const RECT bottom{r.left, r.bottom - bevel_, r.right, r.bottom}, right{r.right - bevel_, r.top, r.right, r.bottom};
    FillRect(dc, &bottom, light);
    FillRect(dc, &right, light);
    FillRect(dc, &top, shadow);
    FillRect(dc, &left, shadow);
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kPreviewTimer) on_tick_();
  }

 private:
  std::function<void()> on_tick_;
  int bevel_ = kBevel;
};

// The picture: whatever the display surface keeps, which is the last
// picture presented, also when the window is uncovered. Deliberately not
// the picture the frame was set up with: the previews alternate between the
// two pictures, each starting from the one the last ended on, so a repaint
// that brought the set-up picture back would leave the frame showing a
// picture the next preview does not start from (a jump at its first frame),
// or the very picture it ends on (a preview in which nothing seems to move).
class PictureWindow final : public Window {
 public:
  explicit PictureWindow(const DisplaySurface& surface) : surface_(surface) {}

 protected:
  bool OnEraseBackground(HDC) override { return true; }
  void OnPaint(HDC dc, const RECT& dirty) override { surface_.Paint(dc, dirty); }

 private:
  const DisplaySurface& surface_;
};

}  // namespace

class TransitionPreview::Impl {
 public:
  Impl(HWND parent, SelectedEffect selected)
      : selected_(std::move(selected)), frame_([this] { Tick(); }), picture_(surface_) {
    frame_.Create(0, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent);
    // Its text names the picture for whoever looks at the dialog's windows.
    picture_.Create(0, "Effect preview", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame_.hwnd());
    surface_.Attach(picture_.hwnd());
    player_.emplace(gui_, DefaultClock(), ProcessRandom(), surface_);
  }

  // The timer goes first, so that no tick comes while the player stops its
  // preview; the player, which presents onto the surface through the GUI
  // thread object, goes before both.
  ~Impl() {
    closing_ = true;
    if (frame_) KillTimer(frame_.hwnd(), kPreviewTimer);
    player_.reset();
  }

  void Relayout(const RECT& frame, UINT dpi) {
    if (closing_) return;
    const int bevel = Scale(kBevel, dpi);
    const int width = Scale(frame.right - frame.left - 2 * kBevel, dpi);
    const int height = Scale(frame.bottom - frame.top - 2 * kBevel, dpi);
    frame_.SetBevel(bevel);
    SetWindowPos(frame_.hwnd(), nullptr, Scale(frame.left, dpi), Scale(frame.top, dpi), width + 2 * bevel,
                 height + 2 * bevel, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(picture_.hwnd(), nullptr, bevel, bevel, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(frame_.hwnd(), nullptr, FALSE);
    // A running preview stops before the surface changes size under it.
    player_->Stop();
    surface_.SetSize(width, height);
    player_->SetSize(width, height);
    if (!timer_started_) timer_started_ = SetTimer(frame_.hwnd(), kPreviewTimer, kPreviewTimerMs, nullptr) != 0;
  }

  void EffectClicked() {
    if (!closing_) player_->EffectClicked();
  }

  HWND hwnd() const { return frame_.hwnd(); }

 private:
  void Tick() {
    if (closing_) return;
    try {
      player_->Tick(selected_ ? selected_() : 0);
    } catch (const std::bad_alloc&) {
      // No memory for the pictures' copies: this preview is left out.
    } catch (const std::exception&) {
      // No worker thread could be started: this preview is left out, the
      // dialog stays usable.
    }
  }

  SelectedEffect selected_;
  bool closing_ = false;
  bool timer_started_ = false;
  Win32GuiThread gui_;
  DisplaySurface surface_;
  FrameWindow frame_;
  PictureWindow picture_;
  std::optional<PreviewPlayer> player_;
};

TransitionPreview::TransitionPreview(HWND parent, const RECT& frame, UINT dpi, SelectedEffect selected)
    : impl_(std::make_unique<Impl>(parent, std::move(selected))) {
  Relayout(frame, dpi);
}

TransitionPreview::~TransitionPreview() = default;

HWND TransitionPreview::hwnd() const { return impl_->hwnd(); }

void TransitionPreview::Relayout(const RECT& frame, UINT dpi) { impl_->Relayout(frame, dpi); }

void TransitionPreview::EffectClicked() { impl_->EffectClicked(); }

}  // namespace lf::win32
