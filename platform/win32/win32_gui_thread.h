#pragma once
// The GUI thread of a Win32 program as a transition worker sees it: a
// hidden message-only window of that thread. Synchronize sends it a message
// (the worker waits while the GUI thread runs the call inside its message
// loop), Post posts one, and PumpUntil is a message loop that also wakes
// every few milliseconds to test its condition.

#include <windows.h>

#include <functional>

#include "base/gui_thread.h"

namespace lf::win32 {

class Win32GuiThread final : public GuiThread {
 public:
  // The calling thread becomes the GUI thread. Throws std::system_error
  // when the window cannot be made.
  Win32GuiThread();
  // Posted work that has not run is dropped.
  ~Win32GuiThread() override;
  Win32GuiThread(const Win32GuiThread&) = delete;
  Win32GuiThread& operator=(const Win32GuiThread&) = delete;

  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  void PumpUntil(const std::function<bool()>& done) override;

  bool OnGuiThread() const { return GetCurrentThreadId() == thread_id_; }
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
};

}  // namespace lf::win32
