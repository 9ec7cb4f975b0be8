#pragma once
// The GUI thread as a worker sees it.
//
// A transition worker runs each present on the GUI thread and waits until it
// is done (Synchronize), and hands its completion event over without waiting
// (Post). The GUI thread services both while it processes its messages; a
// caller on the GUI thread that must wait for a worker keeps servicing them
// (PumpUntil), or the worker would wait forever.
//
// On Win32, Synchronize is a message sent to a hidden window of the GUI
// thread, Post a posted one, and PumpUntil a PeekMessage/DispatchMessage loop
// that also waits on MsgWaitForMultipleObjects.

#include <functional>

namespace lf {

class GuiThread {
 public:
  virtual ~GuiThread() = default;

  // Runs `fn` on the GUI thread and returns once it has run. An exception
  // thrown by `fn` is rethrown here, in the calling thread. Called on the GUI
  // thread itself, it runs `fn` at once.
  virtual void Synchronize(const std::function<void()>& fn) = 0;

  // Queues `fn` to run later on the GUI thread; returns at once. May be
  // called from any thread.
  virtual void Post(std::function<void()> fn) = 0;

  // On the GUI thread: services synchronised calls and posted work until
  // `done()` holds. `done` is tested on the GUI thread after each piece of
  // work and at least every few milliseconds, so it may watch a flag that
  // another thread sets.
  virtual void PumpUntil(const std::function<bool()>& done) = 0;
};

}  // namespace lf
