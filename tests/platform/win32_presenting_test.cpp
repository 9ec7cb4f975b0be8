// The Win32 side of presenting: the GUI thread's hidden window and a display
// surface on a real window, with a transition played onto it.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/clock.h"
#include "platform/random.h"
#include "platform/win32/win32_display_surface.h"
#include "platform/win32/win32_gui_thread.h"
#include "trans/engine.h"

namespace lf::win32 {
namespace {

TEST(Win32GuiThread, SynchronizedCallsRunOnTheGuiThreadAndRethrowThere) {
  Win32GuiThread gui;
  const DWORD gui_id = GetCurrentThreadId();
  std::atomic<DWORD> ran_on{0};
  std::atomic<bool> rethrown{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    gui.Synchronize([&] { ran_on = GetCurrentThreadId(); });
    try {
      gui.Synchronize([] { throw std::runtime_error("inside"); });
    } catch (const std::runtime_error&) {
      rethrown = true;
    }
    done = true;
  });
  gui.PumpUntil([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(ran_on.load(), gui_id);
  EXPECT_TRUE(rethrown.load());
}

TEST(Win32GuiThread, PostedWorkRunsWhileThePumpWaits) {
  Win32GuiThread gui;
  bool ran = false;
  std::thread poster([&] { gui.Post([&] { ran = true; }); });
  poster.join();
  gui.PumpUntil([&] { return ran; });
  EXPECT_TRUE(ran);
}

TEST(Win32GuiThread, AQuitRequestWaitsForThePumpToFinish) {
  Win32GuiThread gui;
  PostQuitMessage(3);
  bool ran = false;
  gui.Post([&] { ran = true; });
  gui.PumpUntil([&] { return ran; });
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

// A visible window whose client area a display surface covers and which
// repaints from it.
class SurfaceWindow {
 public:
  SurfaceWindow(int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LfPresentTestWindow";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                            nullptr, wc.hInstance, nullptr);
    surface_.Attach(hwnd_);
    surface_.SetSize(w, h);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&surface_));
  }
  ~SurfaceWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  DisplaySurface& surface() { return surface_; }
  // The colour the window shows at (x, y), once pending repaints are done.
  COLORREF Shown(int x, int y) const {
    UpdateWindow(hwnd_);
    const HDC dc = GetDC(hwnd_);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd_, dc);
    return c;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* surface = reinterpret_cast<DisplaySurface*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && surface != nullptr) {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      surface->Paint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  HWND hwnd_ = nullptr;
  DisplaySurface surface_;
};

// Watches what the surface keeps after every present, lent frames included.
class Watched final : public PresentTarget {
 public:
  explicit Watched(DisplaySurface& surface) : surface_(surface) {}
  void Capture(Bitmap32& into) override { surface_.Capture(into); }
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override {
    surface_.Present(bitmap, info);
    Look();
  }
  Bitmap32* LendFrame() override { return surface_.LendFrame(); }
  void ShowLentFrame(const PresentInfo& info) override {
    surface_.ShowLentFrame(info);
    ++lent_shown;
    Look();
  }
  bool both = false;
  int lent_shown = 0;

 private:
  void Look() {
    const Bitmap32& p = surface_.picture();
    both |= p.GetPixel(0, p.height() / 2) == 0xFF0000FFu && p.GetPixel(p.width() - 1, p.height() / 2) == 0xFFFF0000u;
  }
  DisplaySurface& surface_;
};

TEST(DisplaySurface, ATransitionStartsFromWhatTheWindowShowedAndEndsOnTheNewPicture) {
  // Slide From Left brings the new picture in beside the old one, by copies;
  // Crossfade composes its frames in memory the surface lends.
  for (const auto& [effect, lends] : {std::pair{5, false}, std::pair{115, true}}) {
    constexpr int kW = 64, kH = 48;
    SurfaceWindow window(kW, kH);
    ASSERT_NE(window.hwnd(), nullptr);
    DisplaySurface& surface = window.surface();
    Bitmap32 old_picture(kW, kH), new_picture(kW, kH);
    old_picture.Fill(0xFFFF0000);
    new_picture.Fill(0xFF0000FF);
    surface.Present(old_picture, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, old_picture.bounds(),
                                             old_picture.bounds(), 0});

    Win32GuiThread gui;
    SystemClock clock;
    Random random(1);
    TransitionEngine engine(gui, clock, random);
    Watched watched(surface);
    bool ended = false;
    engine.StartTransition(watched, new_picture, effect, 1, 8, false, [&](const TTransThread&) { ended = true; });
    gui.PumpUntil([&] { return ended; });
    EXPECT_EQ(watched.both, !lends) << effect << ": the old picture beside the new one";
    EXPECT_EQ(watched.lent_shown > 0, lends) << effect;
    EXPECT_EQ(surface.picture(), new_picture) << effect;

    // The window shows what the surface keeps.
    EXPECT_EQ(window.Shown(kW / 2, kH / 2), RGB(0, 0, 255)) << effect;
  }
}

TEST(DisplaySurface, APresentReachesTheWindowWhenItsThreadIsNextIdle) {
  constexpr int kW = 40, kH = 30;
  SurfaceWindow window(kW, kH);
  ASSERT_NE(window.hwnd(), nullptr);
  Bitmap32 red(kW, kH), green(10, 10);
  red.Fill(0xFFFF0000);
  green.Fill(0xFF00FF00);
  window.surface().Present(red, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, red.bounds(), red.bounds(), 0});
  EXPECT_EQ(window.Shown(5, 5), RGB(255, 0, 0));
  // Only the presented rectangle is marked, and nothing is painted before
  // the thread goes back to its messages.
  window.surface().Present(green, PresentInfo{PresentSource::kNew, PresentKind::kEffect, green.bounds(),
                                              Rect{10, 10, 20, 20}, 1});
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(window.hwnd(), &pending, FALSE));
  EXPECT_EQ(pending.left, 10);
  EXPECT_EQ(pending.bottom, 20);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_FALSE(GetUpdateRect(window.hwnd(), &pending, FALSE));
  EXPECT_EQ(window.Shown(15, 15), RGB(0, 255, 0));
  EXPECT_EQ(window.Shown(5, 5), RGB(255, 0, 0));
}

TEST(DisplaySurface, ALentFrameIsShownWithoutACopyAndRepaintsTheWholeWindow) {
  constexpr int kW = 40, kH = 30;
  SurfaceWindow window(kW, kH);
  ASSERT_NE(window.hwnd(), nullptr);
  DisplaySurface& surface = window.surface();
  Bitmap32 red(kW, kH);
  red.Fill(0xFFFF0000);
  surface.Present(red, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, red.bounds(), red.bounds(), 0});
  EXPECT_EQ(window.Shown(5, 5), RGB(255, 0, 0));

  Bitmap32* lent = surface.LendFrame();
  ASSERT_NE(lent, nullptr);
  ASSERT_EQ(lent->bounds(), red.bounds());
  EXPECT_NE(lent->bits(), surface.picture().bits());
  lent->Fill(0xFF0000FF);
  const Color32* composed = lent->bits();
  surface.ShowLentFrame(PresentInfo{PresentSource::kWork, PresentKind::kEffect, red.bounds(), red.bounds(), 1});
  EXPECT_EQ(surface.picture().bits(), composed) << "the frame was copied";
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(window.hwnd(), &pending, FALSE));
  EXPECT_EQ(pending.right, kW);
  EXPECT_EQ(pending.bottom, kH);
  EXPECT_EQ(window.Shown(kW - 1, kH - 1), RGB(0, 0, 255));
  // The next frame goes into the other picture, not the one on show.
  EXPECT_NE(surface.LendFrame()->bits(), composed);

  // Resized while a frame is lent: the frame is shown by copy.
  lent = surface.LendFrame();
  surface.SetSize(20, 15);
  lent->Fill(0xFF00FF00);
  surface.ShowLentFrame(PresentInfo{PresentSource::kWork, PresentKind::kEffect, red.bounds(), Rect{0, 0, 20, 15}, 2});
  EXPECT_EQ(surface.picture().width(), 20);
  EXPECT_EQ(surface.picture().GetPixel(19, 14), 0xFF00FF00u);
}

TEST(DisplaySurface, CaptureGivesTheKeptPictureAndRepaintsComeFromIt) {
  DisplaySurface surface;  // no window: presents stay in memory
  surface.SetSize(10, 8);
  Bitmap32 b(4, 4);
  b.Fill(0xFF00FF00);
  surface.Present(b, PresentInfo{PresentSource::kWork, PresentKind::kEffect, b.bounds(), Rect{2, 2, 10, 10}, 1});
  Bitmap32 captured(10, 8);
  surface.Capture(captured);
  EXPECT_EQ(captured.GetPixel(1, 1), 0u);
  EXPECT_EQ(captured.GetPixel(2, 2), 0xFF00FF00u);
  EXPECT_EQ(captured.GetPixel(9, 7), 0xFF00FF00u);
}

TEST(CaptureDesktop, FillsTheFrameOpaquely) {
  Bitmap32 frame(32, 24);
  CaptureDesktop(frame, RECT{0, 0, 32, 24});
  for (int32_t y = 0; y < 24; y += 7) {
    for (int32_t x = 0; x < 32; x += 7) EXPECT_EQ(frame.GetPixel(x, y) >> 24, 255u);
  }
}

}  // namespace
}  // namespace lf::win32
