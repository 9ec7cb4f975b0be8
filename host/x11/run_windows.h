#pragma once
// The windows a Linux run draws into: full-screen ones of its own on every
// monitor, one of its own to try a saver out in, or a screen-saver daemon's
// adopted; the desktop under them before they cover it; the input grab.

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap32.h"
#include "host/exit_filter.h"
#include "host/x11/x11_monitors.h"
#include "host/x11/x11_run.h"
#include "platform/x11/x11_surface.h"

namespace lf::x11 {

// One window the run draws into, with its part of the screen.
struct RunWindow {
  Window window = 0;
  bool own = false;  // made by the run, destroyed by it
  MonitorArea area;
  std::unique_ptr<X11Surface> surface;
};

class RunWindows {
 public:
  explicit RunWindows(Display* display);
  // The surfaces and the run's own windows go.
  ~RunWindows();
  RunWindows(const RunWindows&) = delete;
  RunWindows& operator=(const RunWindows&) = delete;

  // The windows `options` asks for: the adopted window, the window to try it
  // in (made now), or the monitors (their windows made by MakeFullScreen).
  // Returns why it cannot be done, or nothing.
  std::string Choose(const PlayerOptions& options);
  // Each monitor's part of the screen as it is before the run covers it.
  void CaptureDesktops();
  // That part for monitor `monitor` copied onto `frame`; black when there
  // is none (a daemon's desktop is not ours to read).
  void CaptureDesktop(size_t monitor, Bitmap32& frame) const;
  void MakeFullScreen(const std::string& title);
  void SetTitle(const std::string& title);
  // The run's own windows shown, on top.
  void Map();
  // Keyboard and pointer to the run whichever window the pointer is over,
  // each tried for a while when another client holds it, until `give_up`
  // says so; what was taken, and where the pointer is (root coordinates).
  struct Grabbed {
    bool keyboard = false;
    bool pointer = false;
    ScreenPoint point;
  };
  Grabbed Grab(const std::function<bool()>& give_up);
  void Ungrab();
  void Unmap();
  // A surface for every window, at its size.
  void MakeSurfaces(bool allow_shm, bool frame_timing);

  // Whether the primary window is the one a daemon gave the primary
  // monitor of the first screen (always for the run's own windows).
  bool OnPrimaryMonitor();

  RunWindow* Find(Window w);
  RunWindow& primary() { return windows_.front(); }
  std::vector<RunWindow>& all() { return windows_; }
  Atom delete_window() const { return delete_window_; }

 private:
  std::string Adopt(Window window);
  Window Make(const MonitorArea& area, bool full_screen, const std::string& title);

  Display* display_;
  Window root_;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Cursor blank_cursor_ = 0;
  Atom delete_window_ = 0;
  std::vector<RunWindow> windows_;
  std::vector<Bitmap32> desktops_;
};

}  // namespace lf::x11
