#pragma once
// The GUI thread of an X11 program: the thread that owns the display
// connection. Workers hand it work through a queue and wake it through an
// eventfd that it polls beside the connection's socket, so it sleeps until
// either an X event or a worker's call arrives.

#include <X11/Xlib.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/gui_thread.h"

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

  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  void PumpUntil(const std::function<bool()>& done) override;

  // On the GUI thread: runs queued work and handles pending X events, then,
  // when there was nothing, waits up to `timeout_ms` for either to arrive.
  void Service(int timeout_ms);

  // Makes a waiting Service return; safe from a signal handler.
  static void WakeFromSignal(int wake_fd);
  int wake_fd() const { return wake_fd_; }
  bool OnGuiThread() const { return std::this_thread::get_id() == owner_; }

 private:
  struct Task {
    const std::function<void()>* sync = nullptr;
    std::function<void()> posted;
    bool* done = nullptr;
    std::exception_ptr* error = nullptr;
  };

  void Wake();
  // Runs what is queued now; true when anything ran.
  bool RunQueued();
  bool HandleEvents();

  Display* display_;
  std::function<void(XEvent&)> on_event_;
  const std::thread::id owner_;
  int wake_fd_ = -1;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Task> tasks_;
};

}  // namespace lf::x11
