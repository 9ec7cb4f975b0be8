// The achieved frame interval of a full-screen transition on Windows (run
// under Wine by scripts/wine-bench.sh), against the slideshow's frame delay.
//
// A topmost window covers the primary screen; the transition engine plays an
// effect on its display surface exactly as the player does (GUI-thread
// presents, 9 ms delay, the speed table's steps for the screen width at the
// default speed). Each frame's time is the moment its first present reaches
// the surface. Printed per run: frames, the calls that brought them to the
// surface (one a frame when they are gathered), the window's repaints (each puts
// what was presented since the last one on screen), and the interval between
// frame starts (mean, median, 90th percentile, largest); then the same
// effect with no delay, which shows what one frame costs to draw and present.
// Each pair runs twice: with whole frames made by the surface band by band
// where it shows them, as the player does, and ("copied") composed whole in
// the worker's bitmap and copied to the surface.
//
//   lf_frame_interval.exe [effects [runs [composed|copied]]]
//       (effects: a number, a range such as 1-116, or a list such as
//       19-22,41,47; default 115 "Crossfade"; 3 runs, both ways; one way
//       alone is for profiling it)

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/interval_stats.h"
#include "base/random.h"
#include "gfx/bitmap32.h"
#include "platform/win32/win32_display_surface.h"
#include "platform/win32/win32_gui_thread.h"
#include "trans/catalogue.h"
#include "trans/engine.h"
#include "trans/speed_table.h"

namespace {

constexpr int32_t kFrameDelay = 9;
constexpr int32_t kDefaultSpeed = 4;

lf::win32::DisplaySurface* g_surface = nullptr;
int g_paints = 0;

LRESULT CALLBACK ScreenProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT && g_surface != nullptr) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    g_surface->Paint(dc, ps.rcPaint);
    EndPaint(hwnd, &ps);
    ++g_paints;
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The whole message loop, paints included, until `done` holds: the GUI
// thread's own pump runs only the worker's calls, and this measurement
// counts the paints that come while a transition plays.
template <typename Done>
void PumpAll(Done done) {
  while (!done()) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
}

double Now(const LARGE_INTEGER& frequency) {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Presents onto the surface and notes when each frame's first present came.
class TimedSurface final : public lf::PresentTarget {
 public:
  TimedSurface(lf::win32::DisplaySurface& surface, const LARGE_INTEGER& frequency)
      : surface_(surface), frequency_(frequency) {}
  void Capture(lf::Bitmap32& into) override { surface_.Capture(into); }
  void Present(const lf::Bitmap32& bitmap, const lf::PresentInfo& info) override {
    Note(info);
    surface_.Present(bitmap, info);
  }
  void PresentFrame(std::span<const lf::PresentCall> frame) override {
    if (frame.empty()) return;
    Note(frame.front().info);
    surface_.PresentFrame(frame);
  }
  bool ShowComposedFrame(const lf::FrameRecipe& recipe, const lf::PresentInfo& info) override {
    if (!compose_) return false;
    Note(info);
    return surface_.ShowComposedFrame(recipe, info);
  }
  void SettleComposedFrame() override { surface_.SettleComposedFrame(); }
  // Whether whole frames are made by the surface, as the player does, or
  // composed in the worker's bitmap and copied.
  void SetComposes(bool compose) { compose_ = compose; }
  void Reset() {
    starts.clear();
    handovers = 0;
    last_frame_ = 0;
  }
  std::vector<double> starts;
  int handovers = 0;  // calls that brought effect frames

 private:
  void Note(const lf::PresentInfo& info) {
    if (info.kind == lf::PresentKind::kEffect) ++handovers;
    if (info.kind == lf::PresentKind::kEffect && info.frame != last_frame_) {
      last_frame_ = info.frame;
      starts.push_back(Now(frequency_));
    }
  }

  lf::win32::DisplaySurface& surface_;
  const LARGE_INTEGER& frequency_;
  uint32_t last_frame_ = 0;
  bool compose_ = true;
};

lf::Bitmap32 Picture(int32_t w, int32_t h, bool second) {
  lf::Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y) {
    lf::Color32* row = b.row(y);
    for (int32_t x = 0; x < w; ++x) {
      const auto u = static_cast<uint32_t>(x * 255 / w), v = static_cast<uint32_t>(y * 255 / h);
      row[x] = second ? lf::Argb(255, v, 255 - u, u) : lf::Argb(255, u, v, 128);
    }
  }
  return b;
}

void Report(const char* label, const std::vector<double>& starts, int handovers, int paints) {
  std::vector<double> gaps;
  for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
  const lf::IntervalStats s = lf::SummarizeIntervals(std::move(gaps));
  if (s.count == 0) {
    std::printf("%-34s %zu frames, %d hand-overs, %d paints\n", label, starts.size(), handovers, paints);
    return;
  }
  std::printf(
      "%-34s %4zu frames, %4d hand-overs, %4d paints; interval ms: mean %6.2f  median %6.2f  p90 %6.2f  max %6.2f\n",
      label, starts.size(), handovers, paints, s.mean, s.median, s.p90, s.max);
}

struct Ways {
  bool composed = true;
  bool copied = true;
};

int Run(const std::vector<int32_t>& effects, int runs, Ways ways) {
  const int32_t w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  WNDCLASSA wc{};
  wc.lpfnWndProc = ScreenProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LumaframerFrameInterval";
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  if (RegisterClassA(&wc) == 0) return 1;
  const HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "frame interval", WS_POPUP | WS_VISIBLE, 0, 0,
                                    w, h, nullptr, nullptr, wc.hInstance, nullptr);
  if (hwnd == nullptr) return 1;

  lf::win32::Win32GuiThread gui;
  lf::win32::DisplaySurface surface(hwnd);
  g_surface = &surface;
  surface.SetSize(w, h);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  TimedSurface timed(surface, frequency);
  lf::SystemClock clock;
  lf::Random random(1);
  lf::TransitionEngine engine(gui, clock, random);

  const lf::Bitmap32 pictures[2] = {Picture(w, h, false), Picture(w, h, true)};
  const lf::Rect whole{0, 0, w, h};
  surface.Present(pictures[0], lf::PresentInfo{lf::PresentSource::kNew, lf::PresentKind::kImmediate, whole, whole, 0});

  const int32_t steps = lf::SpeedTableSteps(w, kDefaultSpeed);
  for (const int32_t effect : effects) {
    std::printf("screen %d x %d, effect %d \"%s\", %d steps, frame delay %d ms\n", w, h, effect,
                std::string(lf::EffectByNumber(effect).name).c_str(), steps, kFrameDelay);
    std::fflush(stdout);
    for (int run = 0; run < runs; ++run) {
      for (const bool compose : {true, false}) {
        if (!(compose ? ways.composed : ways.copied)) continue;
        for (const int32_t delay : {kFrameDelay, 0}) {
          engine.StartTransition(surface, pictures[0], 0, 0, steps, false);
          PumpAll([&] { return !engine.transition_running() && GetUpdateRect(hwnd, nullptr, FALSE) == 0; });
          timed.Reset();
          timed.SetComposes(compose);
          g_paints = 0;
          engine.StartTransition(timed, pictures[1], effect, delay, steps, false);
          PumpAll([&] { return !engine.transition_running(); });
          char label[64];
          std::snprintf(label, sizeof label, "run %d, delay %d ms%s:", run + 1, delay, compose ? "" : ", copied");
          Report(label, timed.starts, timed.handovers, g_paints);
          std::fflush(stdout);
        }
      }
    }
  }
  g_surface = nullptr;
  DestroyWindow(hwnd);
  return 0;
}

// "N", "A-B" or a comma-separated list of those; empty when any is no effect.
std::vector<int32_t> ParseEffects(const std::string& text) {
  std::vector<int32_t> effects;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    const size_t dash = part.find('-');
    const int32_t first = std::atoi(part.substr(0, dash).c_str());
    const int32_t last = dash == std::string::npos ? first : std::atoi(part.substr(dash + 1).c_str());
    if (!lf::IsEffectNumber(first) || !lf::IsEffectNumber(last) || last < first) return {};
    for (int32_t e = first; e <= last; ++e) effects.push_back(e);
    at = comma + 1;
  }
  return effects;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<int32_t> effects = ParseEffects(argc > 1 ? argv[1] : "115");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (effects.empty()) {
      std::fprintf(stderr, "effects are numbers 1..%d, ranges such as 1-116, or lists of them\n", lf::kEffectCount);
      return 2;
    }
    Ways ways;
    if (argc > 3) {
      const std::string way = argv[3];
      if (way != "composed" && way != "copied") {
        std::fprintf(stderr, "the third argument is composed or copied\n");
        return 2;
      }
      ways = Ways{way == "composed", way == "copied"};
    }
    return Run(effects, runs, ways);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frame interval: %s\n", e.what());
    return 1;
  }
}
