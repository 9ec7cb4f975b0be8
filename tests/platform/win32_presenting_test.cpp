// The Win32 side of presenting: the GUI thread's hidden window and a display
// surface on a real window, with a transition played onto it.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "base/clock.h"
#include "base/random.h"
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

// A wait for a worker runs only the worker's calls: a message for another
// window (a close, a DPI change) could free the waiting object under it.
TEST(Win32GuiThread, ThePumpLeavesOtherWindowsMessagesForTheProgramsLoop) {
  Win32GuiThread gui;
  const HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
  std::atomic<bool> synchronized{false};
  bool posted = false;
  std::thread worker([&] {
    gui.Synchronize([&] { synchronized = true; });
    gui.Post([&] { posted = true; });
  });
  gui.PumpUntil([&] { return synchronized.load() && posted; });
  worker.join();
  EXPECT_TRUE(IsWindow(other)) << "the pump dispatched another window's close";
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, other, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  DestroyWindow(other);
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

// Watches what the surface keeps after every present, composed frames
// included, and whether one stopping early left its last frame on show.
class Watched final : public PresentTarget {
 public:
  Watched(DisplaySurface& surface, TransitionEngine* stop_after_third = nullptr)
      : surface_(surface), engine_(stop_after_third) {}
  void Capture(Bitmap32& into) override { surface_.Capture(into); }
  void Present(const Bitmap32& bitmap, const PresentInfo& info) override {
    surface_.Present(bitmap, info);
    Look();
  }
  bool ShowComposedFrame(const FrameRecipe& recipe, const PresentInfo& info) override {
    if (!surface_.ShowComposedFrame(recipe, info)) return false;
    ++composed_shown;
    if (engine_ != nullptr && composed_shown == 3) {
      last.SetSize(recipe.width(), recipe.height());
      recipe.MakeFrame(last);
      engine_->SetSkipFinalFrame();
      engine_->RequestStop();
    }
    return true;
  }
  void SettleComposedFrame() override {
    surface_.SettleComposedFrame();
    ++settled;
  }
  bool both = false;
  int composed_shown = 0;
  int settled = 0;
  Bitmap32 last;  // the third composed frame, when stopped there

 private:
  void Look() {
    const Bitmap32& p = surface_.picture();
    both |= p.GetPixel(0, p.height() / 2) == 0xFF0000FFu && p.GetPixel(p.width() - 1, p.height() / 2) == 0xFFFF0000u;
  }
  DisplaySurface& surface_;
  TransitionEngine* engine_;
};

// A window showing red, and an engine that plays transitions to blue on it.
struct RedToBlue {
  static constexpr int kW = 64, kH = 48;
  RedToBlue() {
    old_picture.Fill(0xFFFF0000);
    new_picture.Fill(0xFF0000FF);
    window.surface().Present(old_picture, PresentInfo{PresentSource::kNew, PresentKind::kImmediate,
                                                      old_picture.bounds(), old_picture.bounds(), 0});
  }
  // Plays `effect` onto `target` (over the window's surface) to its end.
  void Play(PresentTarget& target, int32_t effect, int32_t steps) {
    bool ended = false;
    engine.StartTransition(target, new_picture, effect, 1, steps, false, [&](const TTransThread&) { ended = true; });
    gui.PumpUntil([&] { return ended; });
  }

  SurfaceWindow window{kW, kH};
  Bitmap32 old_picture{kW, kH}, new_picture{kW, kH};
  Win32GuiThread gui;
  SystemClock clock;
  Random random{1};
  TransitionEngine engine{gui, clock, random};
};

TEST(DisplaySurface, ATransitionStartsFromWhatTheWindowShowedAndEndsOnTheNewPicture) {
  // Slide From Left brings the new picture in beside the old one, by copies;
  // the surface makes Crossfade's frames from their recipes.
  for (const auto& [effect, composes] : {std::pair{5, false}, std::pair{115, true}}) {
    RedToBlue run;
    ASSERT_NE(run.window.hwnd(), nullptr);
    DisplaySurface& surface = run.window.surface();
    Watched watched(surface);
    run.Play(watched, effect, 8);
    EXPECT_EQ(watched.both, !composes) << effect << ": the old picture beside the new one";
    EXPECT_EQ(watched.composed_shown > 0, composes) << effect;
    // The final frame replaced the composed ones: nothing to settle.
    EXPECT_EQ(watched.settled, 0) << effect;
    EXPECT_EQ(surface.picture(), run.new_picture) << effect;

    // The window shows what the surface keeps.
    EXPECT_EQ(run.window.Shown(RedToBlue::kW / 2, RedToBlue::kH / 2), RGB(0, 0, 255)) << effect;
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

TEST(DisplaySurface, AFramesPresentsAreKeptInOrderAndRepaintedTogether) {
  constexpr int kW = 40, kH = 30;
  SurfaceWindow window(kW, kH);
  ASSERT_NE(window.hwnd(), nullptr);
  Bitmap32 red(kW, kH), green(10, 10), blue(4, 4);
  red.Fill(0xFFFF0000);
  green.Fill(0xFF00FF00);
  blue.Fill(0xFF0000FF);
  window.surface().Present(red,
                           PresentInfo{PresentSource::kNew, PresentKind::kImmediate, red.bounds(), red.bounds(), 0});
  EXPECT_EQ(window.Shown(5, 5), RGB(255, 0, 0));
  // Two rectangles far apart and one over the first, partly beyond the
  // picture: the later present wins where they overlap.
  const PresentCall frame[] = {
      {&green, PresentInfo{PresentSource::kNew, PresentKind::kEffect, green.bounds(), Rect{2, 3, 12, 13}, 1}},
      {&green, PresentInfo{PresentSource::kNew, PresentKind::kEffect, green.bounds(), Rect{30, 25, 40, 35}, 1}},
      {&blue, PresentInfo{PresentSource::kOld, PresentKind::kEffect, blue.bounds(), Rect{8, 9, 12, 13}, 1}},
  };
  window.surface().PresentFrame(frame);
  Bitmap32 expected = red;
  for (const PresentCall& call : frame) StretchNearest(expected, call.info.dst, *call.bitmap, call.info.src);
  EXPECT_EQ(window.surface().picture(), expected);
  // One repaint of the rectangle around them, when the thread is next idle.
  RECT pending{};
  ASSERT_TRUE(GetUpdateRect(window.hwnd(), &pending, FALSE));
  EXPECT_EQ((std::array{pending.left, pending.top, pending.right, pending.bottom}),
            (std::array<LONG, 4>{2, 3, kW, kH}));
  for (const auto& [x, y] : {std::pair{2, 3}, std::pair{9, 10}, std::pair{35, 29}, std::pair{20, 20}}) {
    const Color32 c = expected.GetPixel(x, y);
    EXPECT_EQ(window.Shown(x, y), RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) << x << ", " << y;
  }
}

TEST(DisplaySurface, AStoppedTransitionLeavesItsLastComposedFrameOnShow) {
  RedToBlue run;
  ASSERT_NE(run.window.hwnd(), nullptr);
  DisplaySurface& surface = run.window.surface();
  Watched watched(surface, &run.engine);
  run.Play(watched, 115, 16);  // five fade frames; stopped after the third
  ASSERT_EQ(watched.composed_shown, 3);
  // Settled before the worker's pictures went back to the engine: the
  // surface keeps the frame, and a repaint and the next capture show it.
  EXPECT_EQ(watched.settled, 1);
  EXPECT_EQ(surface.picture(), watched.last);
  const Color32 mix = watched.last.GetPixel(0, 0);
  EXPECT_NE(mix, 0xFFFF0000u);
  EXPECT_NE(mix, 0xFF0000FFu);
  InvalidateRect(run.window.hwnd(), nullptr, FALSE);
  EXPECT_EQ(run.window.Shown(RedToBlue::kW / 2, RedToBlue::kH / 2),
            RGB((mix >> 16) & 0xFF, (mix >> 8) & 0xFF, mix & 0xFF));
}

namespace {

// Row y of the frame: the old picture's row with the weight added to blue.
void AddToBlue(Color32* out, const Color32* old_row, const Color32*, size_t width, int32_t weight) {
  for (size_t x = 0; x < width; ++x) out[x] = old_row[x] + static_cast<Color32>(weight);
}

}  // namespace

TEST(DisplaySurface, AComposedFrameIsMadeOnTheWindowBandByBandAndKeptAsItsRecipe) {
  // Over 2 MB of rows: the frame is made in more than one band.
  constexpr int kW = 1024, kH = 640;
  SurfaceWindow window(kW, kH);
  ASSERT_NE(window.hwnd(), nullptr);
  DisplaySurface& surface = window.surface();
  Bitmap32 red(kW, kH), pattern(kW, kH), green(10, 10);
  red.Fill(0xFFFF0000);
  green.Fill(0xFF00FF00);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) pattern.SetPixel(x, y, Argb(255, y & 0xFF, x & 0xFF, 0));
  }
  surface.Present(red, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, red.bounds(), red.bounds(), 0});
  EXPECT_EQ(window.Shown(5, 5), RGB(255, 0, 0));
  // A present not yet painted: its repaint must not cover the frame.
  surface.Present(green,
                  PresentInfo{PresentSource::kNew, PresentKind::kEffect, green.bounds(), Rect{10, 10, 20, 20}, 1});

  const FrameRecipe recipe{AddToBlue, &pattern, &red, 7};
  ASSERT_TRUE(surface.ShowComposedFrame(recipe, PresentInfo{PresentSource::kWork, PresentKind::kEffect,
                                                            red.bounds(), red.bounds(), 2}));
  EXPECT_FALSE(GetUpdateRect(window.hwnd(), nullptr, FALSE));
  auto expected = [&](int32_t x, int32_t y) { return RGB(y & 0xFF, x & 0xFF, 7); };
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 15}, std::pair{kW - 1, 511}, std::pair{300, 512},
                             std::pair{kW - 1, kH - 1}}) {
    EXPECT_EQ(window.Shown(x, y), expected(x, y)) << x << ", " << y;
  }
  // The kept picture was not written; a repaint comes from the recipe.
  EXPECT_EQ(surface.picture().GetPixel(300, 512), 0xFFFF0000u);
  RECT part{250, 500, 350, 530};
  InvalidateRect(window.hwnd(), &part, FALSE);
  EXPECT_EQ(window.Shown(300, 512), expected(300, 512));

  // A present over part of the window settles the frame first.
  surface.Present(green, PresentInfo{PresentSource::kNew, PresentKind::kEffect, green.bounds(), Rect{0, 0, 10, 10}, 3});
  pattern.Fill(0xFF000000);  // the recipe's picture may change now
  EXPECT_EQ(window.Shown(5, 5), RGB(0, 255, 0));
  EXPECT_EQ(window.Shown(300, 512), expected(300, 512));
  Bitmap32 captured(kW, kH);
  surface.Capture(captured);
  EXPECT_EQ(captured.GetPixel(kW - 1, kH - 1), Argb(255, (kH - 1) & 0xFF, (kW - 1) & 0xFF, 7));

  // A recipe of another size is declined.
  Bitmap32 small(kW / 2, kH);
  EXPECT_FALSE(surface.ShowComposedFrame(FrameRecipe{AddToBlue, &small, &small, 0},
                                         PresentInfo{PresentSource::kWork, PresentKind::kEffect, small.bounds(),
                                                     small.bounds(), 4}));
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
