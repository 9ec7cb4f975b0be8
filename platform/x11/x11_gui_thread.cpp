/*
 * Serves the X11 GUI thread. Service runs the embedded queue's work and the pending X events, and
 * when there is neither, it sleeps in poll on the connection's socket and an eventfd. The queue's
 * hook writes that eventfd whenever a worker queues something. PumpUntil repeats Service with a
 * short timeout, so its condition is tested at least every couple of milliseconds.
 */
#include "platform/x11/x11_gui_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace lf::x11 {
namespace {
// How often PumpUntil looks at its condition when nothing arrives.
constexpr int kPollIntervalMs = 2;

int MakeWakeFd() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  return fd;
}
}  // namespace

X11GuiThread::X11GuiThread(Display* display, std::function<void(XEvent&)> on_event)
    : display_(display), on_event_(std::move(on_event)), wake_fd_(MakeWakeFd()) {
  // The hook captures only the descriptor, and each write adds to the eventfd's counter.
  queue_.SetQueuedHook([fd = wake_fd_] { WakeFromSignal(fd); });
}

X11GuiThread::~X11GuiThread() { close(wake_fd_); }

void X11GuiThread::WakeFromSignal(int wake_fd) {
  const uint64_t one = 1;
  // A full counter already wakes the poll; nothing to do about a failure.
  [[maybe_unused]] const ssize_t n = write(wake_fd, &one, sizeof one);
}

bool X11GuiThread::HandleEvents() {
  bool any = false;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    any = true;
    if (on_event_) on_event_(event);
  }
  return any;
}

void X11GuiThread::Service(int timeout_ms) {
  const bool ran = queue_.PumpPending() > 0;
  const bool handled = HandleEvents();
  if (ran || handled) return;
  // Requests still in Xlib's buffer would otherwise stay unsent while the thread sleeps.
  XFlush(display_);
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  if (poll(fds, 2, timeout_ms) > 0 && (fds[1].revents & POLLIN) != 0) {
    uint64_t count = 0;
    // Reading resets the counter to zero, so the next poll can sleep again.
    [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
  }
  queue_.PumpPending();
  HandleEvents();
}

void X11GuiThread::PumpUntil(const std::function<bool()>& done) {
  while (!done()) Service(kPollIntervalMs);
}

}  // namespace lf::x11
