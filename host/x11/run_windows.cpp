/*
 * Chooses, creates, maps and tears down the X windows a run draws into, and keeps the desktop
 * pictures captured under them. Choose fills windows_ in one of three ways. It may adopt one
 * window, given by id, by XSCREENSAVER_WINDOW or as the root. It may make one test window at once.
 * Or it makes one entry per monitor, whose window stays 0 until MakeFullScreen. Choose also sets
 * the visual, depth, blank cursor and delete atom that Make and Grab use later. CaptureDesktops
 * reads the root, so it must run before Map covers the screen. Only windows marked own are mapped,
 * unmapped or destroyed.
 */
#include "host/x11/run_windows.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "gfx/pixel_packing.h"
#include "host/play_setup.h"
#include "platform/x11/x11_errors.h"

namespace lf::x11 {
namespace {

// The size of the window of --window.
constexpr int32_t kTryWindowWidth = 800;
constexpr int32_t kTryWindowHeight = 600;

// Window ids are written in hex with a 0x prefix, as X tools print them.
std::string Hex(Window w) {
  std::ostringstream s;
  s << "0x" << std::hex << w;
  return s.str();
}

}  // namespace

RunWindows::RunWindows(Display* display) : display_(display), root_(DefaultRootWindow(display)) {}

// Surfaces go before their windows, adopted windows are left alone, and XSync waits until the
// server has processed the destruction requests.
RunWindows::~RunWindows() {
  for (RunWindow& w : windows_) {
    w.surface.reset();
    if (w.own && w.window != 0) XDestroyWindow(display_, w.window);
  }
  if (blank_cursor_ != 0) XFreeCursor(display_, blank_cursor_);
  XSync(display_, False);
}

std::string RunWindows::Choose(const PlayerOptions& options) {
  Display* d = display_;
  const int screen = DefaultScreen(d);
  // Interned for every mode because Make needs it for the test window's protocols.
  delete_window_ = XInternAtom(d, "WM_DELETE_WINDOW", False);
  if (options.mode == PlayMode::kRoot || options.mode == PlayMode::kWindowId) {
    Window target = root_;
    if (options.mode == PlayMode::kWindowId) {
      target = options.window_id;
    } else if (const char* named = std::getenv("XSCREENSAVER_WINDOW"); named && *named) {
      const auto id = ParseWindowId(named);
      if (!id) return std::string("XSCREENSAVER_WINDOW does not name a window: '") + named + "'";
      target = *id;
    }
    return Adopt(target);
  }
  // The run's own windows use the screen's default visual and depth, which must be able to show
  // 32-bit pictures.
  visual_ = DefaultVisual(d, screen);
  depth_ = DefaultDepth(d, screen);
  if (const std::string why = UnsupportedVisual(d, visual_, depth_); !why.empty()) {
    return "the display cannot show 32-bit pictures: " + why;
  }
  if (options.mode == PlayMode::kWindow) {
    const MonitorArea area{0, 0, kTryWindowWidth, kTryWindowHeight};
    // The test window is made at once with the default title, not full screen, at 0,0 and 800 by
    // 600.
    windows_.push_back(RunWindow{Make(area, false, ""), true, area, nullptr});
    return {};
  }
  // A 1 by 1 bitmap with zero bits, used as both source and mask, gives a cursor with no visible
  // pixel; it hides the pointer over the full-screen windows and during the grab.
  char nothing[1] = {0};
  const Pixmap empty = XCreateBitmapFromData(d, root_, nothing, 1, 1);
  XColor black{};
  blank_cursor_ = XCreatePixmapCursor(d, empty, empty, &black, &black, 0, 0);
  XFreePixmap(d, empty);
  for (const MonitorArea& area : QueryMonitors(d)) windows_.push_back(RunWindow{0, true, area, nullptr});
  return {};
}

// A window of someone else's: drawn into, watched for its end and size.
std::string RunWindows::Adopt(Window window) {
  XWindowAttributes a{};
  {
    ErrorTrap trap(display_);
    // A bad id fails either through the call's result or through the trap.
    if (XGetWindowAttributes(display_, window, &a) == 0 || trap.Failed()) {
      return "there is no window " + Hex(window) + " on the display";
    }
  }
  if (const std::string why = UnsupportedVisual(display_, a.visual, a.depth); !why.empty()) {
    return "the window cannot show 32-bit pictures: " + why;
  }
  visual_ = a.visual;
  depth_ = a.depth;
  // Expose and structure events report redraws, resizes and the end of the adopted window; its
  // area is its own size at 0,0, not a screen position.
  XSelectInput(display_, window, ExposureMask | StructureNotifyMask);
  windows_.push_back(RunWindow{window, false, MonitorArea{0, 0, a.width, a.height}, nullptr});
  return {};
}

Window RunWindows::Make(const MonitorArea& area, bool full_screen, const std::string& title) {
  Display* d = display_;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
  // Full-screen windows are override-redirect, so no window manager frames or moves them, and they
  // take key, button and motion input. The test window is left to the window manager and is given
  // WM_DELETE_WINDOW instead.
  attributes.override_redirect = full_screen ? True : False;
  attributes.event_mask = ExposureMask | StructureNotifyMask |
                          (full_screen ? KeyPressMask | KeyReleaseMask | ButtonPressMask | PointerMotionMask : 0);
  const Window w = XCreateWindow(d, root_, area.x, area.y, static_cast<unsigned>(area.width),
                                 static_cast<unsigned>(area.height), 0, depth_, InputOutput, visual_,
                                 CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  const std::string name = title.empty() ? "Lumaframer" : title;
  XStoreName(d, w, name.c_str());
  // The casts are there because XClassHint holds non-const char pointers; the strings are only
  // read.
  XClassHint hint{const_cast<char*>("lumaframer"), const_cast<char*>("Lumaframer")};
  XSetClassHint(d, w, &hint);
  if (full_screen) XDefineCursor(d, w, blank_cursor_);
  if (!full_screen) XSetWMProtocols(d, w, &delete_window_, 1);
  return w;
}

void RunWindows::MakeFullScreen(const std::string& title) {
  // Each monitor entry gets its window at that monitor's area.
  for (RunWindow& w : windows_) w.window = Make(w.area, true, title);
}

void RunWindows::SetTitle(const std::string& title) {
  // Only the primary window is renamed, and an empty title keeps the current name; windows_ must
  // not be empty.
  if (!title.empty()) XStoreName(display_, windows_.front().window, title.c_str());
}

void RunWindows::CaptureDesktops() {
  desktops_.clear();
  for (const RunWindow& w : windows_) {
    // The picture starts black, so a failed XGetImage or an unreadable layout still leaves a black
    // desktop of the right size.
    Bitmap32 part(w.area.width, w.area.height);
    part.Fill(kBlack32);
    ErrorTrap trap(display_);
    XImage* image = XGetImage(display_, root_, w.area.x, w.area.y, static_cast<unsigned>(w.area.width),
                              static_cast<unsigned>(w.area.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
      const PixelLayout layout{static_cast<uint32_t>(image->red_mask), static_cast<uint32_t>(image->green_mask),
                               static_cast<uint32_t>(image->blue_mask), image->bits_per_pixel / 8,
                               image->byte_order == MSBFirst};
      // When IsKeptLayout accepts the image's layout, rows are copied straight, each row found by
      // bytes_per_line because rows may be padded; alpha is then forced opaque.
      if (image->bits_per_pixel % 8 == 0 && IsKeptLayout(layout)) {
        for (int32_t y = 0; y < w.area.height; ++y) {
          const auto* src = reinterpret_cast<const Color32*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
          std::copy(src, src + w.area.width, part.row(y));
        }
        part.SetAlphaOpaque();
      } else if (image->bits_per_pixel % 8 == 0) {
        try {
          // Other whole-byte layouts are unpacked by PixelPacker; depths that are not a whole
          // number of bytes are not read at all.
          PixelPacker(layout).UnpackRows(reinterpret_cast<const uint8_t*>(image->data), image->bytes_per_line,
                                         image->width, image->height, part);
        } catch (const std::invalid_argument&) {
          // A layout no picture can be read from: the desktop stays black.
        }
      }
      XDestroyImage(image);
    }
    desktops_.push_back(std::move(part));
  }
}

void RunWindows::CaptureDesktop(size_t monitor, Bitmap32& frame) const {
  if (monitor < desktops_.size()) {
    // The whole stored picture is copied at 0,0; an index past the captures gives black.
    frame.CopyRect(desktops_[monitor], desktops_[monitor].bounds(), 0, 0);
  } else {
    frame.Fill(kBlack32);
  }
}

void RunWindows::Map() {
  for (RunWindow& w : windows_) {
    if (w.own) XMapRaised(display_, w.window);
  }
  // Waits until the server has processed the map requests.
  XSync(display_, False);
}

// A desktop that holds a grab for a moment (a menu, a key combination)
// lets go of it soon; the tries span a second.
RunWindows::Grabbed RunWindows::Grab(const std::function<bool()>& give_up) {
  constexpr int kTries = 40;
  constexpr auto kPause = std::chrono::milliseconds(25);
  Display* d = display_;
  const Window w = windows_.front().window;
  Grabbed grabbed;
  // give_up is polled before each try, and a device already taken is not grabbed again while the
  // other is still tried.
  for (int attempt = 0; attempt < kTries && !give_up(); ++attempt) {
    if (!grabbed.keyboard) {
      grabbed.keyboard = XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    }
    if (!grabbed.pointer) {
      // Both grabs go to the primary window; owner_events True still reports events for the run's
      // other windows normally.
      grabbed.pointer = XGrabPointer(d, w, True, ButtonPressMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                                     None, blank_cursor_, CurrentTime) == GrabSuccess;
    }
    if (grabbed.keyboard && grabbed.pointer) break;
    std::this_thread::sleep_for(kPause);
  }
  Window root_return = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int wx = 0;
  int wy = 0;
  unsigned mask = 0;
  // The pointer's root position is read whatever the grabs gave, so it is known even when nothing
  // was taken.
  XQueryPointer(d, root_, &root_return, &child, &x, &y, &wx, &wy, &mask);
  grabbed.point = ScreenPoint{x, y};
  return grabbed;
}

bool RunWindows::OnPrimaryMonitor() {
  const RunWindow& w = windows_.front();
  // The run's own windows always count as primary.
  if (w.own) return true;
  XWindowAttributes a{};
  Window child = 0;
  int x = 0;
  int y = 0;
  ErrorTrap trap(display_);
  if (XGetWindowAttributes(display_, w.window, &a) == 0 ||
      !XTranslateCoordinates(display_, w.window, a.root, 0, 0, &x, &y, &child) || trap.Failed()) {
    return false;
  }
  // A daemon of several X screens starts a hack on each: the first has it.
  if (XScreenNumberOfScreen(a.screen) != 0) return false;
  return lf::OnPrimaryMonitor(MonitorArea{x, y, a.width, a.height}, QueryMonitors(display_));
}

void RunWindows::Ungrab() {
  XUngrabKeyboard(display_, CurrentTime);
  XUngrabPointer(display_, CurrentTime);
}

void RunWindows::Unmap() {
  for (const RunWindow& w : windows_) {
    if (w.own) XUnmapWindow(display_, w.window);
  }
}

// A surface is made once per window; later calls only resize it, so allow_shm and frame_timing
// take effect only when it is created.
void RunWindows::MakeSurfaces(bool allow_shm, bool frame_timing) {
  for (RunWindow& w : windows_) {
    if (!w.surface) {
      w.surface = std::make_unique<X11Surface>(display_, w.window, visual_, depth_, allow_shm);
      w.surface->SetFrameTiming(frame_timing);
    }
    w.surface->SetSize(w.area.width, w.area.height);
  }
}

// A linear search by id; null for a window the run does not hold.
RunWindow* RunWindows::Find(Window w) {
  for (RunWindow& r : windows_) {
    if (r.window == w) return &r;
  }
  return nullptr;
}

}  // namespace lf::x11
