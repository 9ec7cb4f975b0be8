#pragma once
// The GUI thread of an X11 program: the thread that owns the display
// connection. Workers queue their work as on the headless GUI thread, and
// wake it through an eventfd that it polls beside the connection's socket,
// so it sleeps until either an X event or a worker's call arrives.

#include <X11/Xlib.h>

#include <functional>

#include "base/gui_thread.h"
#include "platform/headless/headless_gui_thread.h"

namespace lf::x11 {

class X11GuiThread final : public GuiThread {
 public:
  // The constructing thread becomes the GUI thread. `on_event` receives
  // every X event read from `display` while this thread services its
  // queue. Throws std::system_error when no eventfd can be made.
  X11GuiThread(Display* display, std::function<void(XEvent&)> on_event);
  ~X11GuiThread() override;
  X11GuiThread(const X11GuiThread&) = delete;
  X11GuiThread& operator=(const X11GuiThread&) = delete;

  void Synchronize(const std::function<void()>& fn) override { queue_.Synchronize(fn); }
  void Post(std::function<void()> fn) override { queue_.Post(std::move(fn)); }
  void PumpUntil(const std::function<bool()>& done) override;

  // On the GUI thread: runs queued work and handles pending X events, then,
  // when there was nothing, waits up to `timeout_ms` for either to arrive.
  void Service(int timeout_ms);

  // Makes a waiting Service return; safe from a signal handler.
  static void WakeFromSignal(int wake_fd);
  int wake_fd() const { return wake_fd_; }

 private:
  bool HandleEvents();

  Display* display_;
  std::function<void(XEvent&)> on_event_;
  int wake_fd_ = -1;
  HeadlessGuiThread queue_;
};

}  // namespace lf::x11
