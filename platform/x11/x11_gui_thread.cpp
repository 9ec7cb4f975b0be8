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
}  // namespace

X11GuiThread::X11GuiThread(Display* display, std::function<void(XEvent&)> on_event)
    : display_(display), on_event_(std::move(on_event)), owner_(std::this_thread::get_id()) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

X11GuiThread::~X11GuiThread() { close(wake_fd_); }

void X11GuiThread::WakeFromSignal(int wake_fd) {
  const uint64_t one = 1;
  // A full counter already wakes the poll; nothing to do about a failure.
  [[maybe_unused]] const ssize_t n = write(wake_fd, &one, sizeof one);
}

void X11GuiThread::Wake() { WakeFromSignal(wake_fd_); }

void X11GuiThread::Synchronize(const std::function<void()>& fn) {
  if (OnGuiThread()) {
    fn();
    return;
  }
  bool done = false;
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    tasks_.push_back(Task{&fn, {}, &done, &error});
    Wake();
    finished_.wait(lock, [&] { return done; });
  }
  if (error) std::rethrow_exception(error);
}

void X11GuiThread::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(Task{nullptr, std::move(fn), nullptr, nullptr});
  Wake();
}

bool X11GuiThread::RunQueued() {
  std::unique_lock lock(mutex_);
  bool ran = false;
  for (size_t n = tasks_.size(); n > 0 && !tasks_.empty(); --n) {
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    ran = true;
    if (task.sync != nullptr) {
      std::exception_ptr error;
      try {
        (*task.sync)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      *task.error = error;
      *task.done = true;
      finished_.notify_all();
      continue;
    }
    // A posted task's exception reaches whoever services the queue.
    struct Relock {
      std::unique_lock<std::mutex>& lock;
      ~Relock() { lock.lock(); }
    } relock{lock};
    task.posted();
  }
  return ran;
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
  const bool ran = RunQueued();
  const bool handled = HandleEvents();
  if (ran || handled) return;
  XFlush(display_);
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  if (poll(fds, 2, timeout_ms) > 0 && (fds[1].revents & POLLIN) != 0) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(wake_fd_, &count, sizeof count);
  }
  RunQueued();
  HandleEvents();
}

void X11GuiThread::PumpUntil(const std::function<bool()>& done) {
  while (!done()) Service(kPollIntervalMs);
}

}  // namespace lf::x11
