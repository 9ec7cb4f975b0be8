#include "platform/win32/win32_gui_thread.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace lf::win32 {
namespace {

constexpr wchar_t kClassName[] = L"LumaframerGuiThread";
constexpr UINT kSyncMessage = WM_APP + 0x100;
constexpr UINT kPostMessage = WM_APP + 0x101;
// How long PumpUntil sleeps at most before it tests its condition again.
constexpr DWORD kPollMs = 2;

struct SyncCall {
  const std::function<void()>* fn;
  std::exception_ptr error;
  bool ran = false;
};

void RegisterClassOnce(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassEx");
}

}  // namespace

Win32GuiThread::Win32GuiThread() : thread_id_(GetCurrentThreadId()) {
  RegisterClassOnce(&Procedure);
  hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (hwnd_ == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowEx");
  }
}

Win32GuiThread::~Win32GuiThread() {
  MSG m;
  while (PeekMessageW(&m, hwnd_, kPostMessage, kPostMessage, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(m.lParam);
  }
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK Win32GuiThread::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kSyncMessage: {
      auto* call = reinterpret_cast<SyncCall*>(lparam);
      call->ran = true;
      try {
        (*call->fn)();
      } catch (...) {
        call->error = std::current_exception();
      }
      return 0;
    }
    case kPostMessage: {
      const std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lparam));
      // An exception must not unwind through the system's dispatching;
      // posted work guards its own steps.
      try {
        (*fn)();
      } catch (...) {
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

void Win32GuiThread::Synchronize(const std::function<void()>& fn) {
  if (OnGuiThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, nullptr, false};
  // Returns once the GUI thread's message loop has run the call.
  SendMessageW(hwnd_, kSyncMessage, 0, reinterpret_cast<LPARAM>(&call));
  if (!call.ran) throw std::runtime_error("the GUI thread is gone");
  if (call.error) std::rethrow_exception(call.error);
}

void Win32GuiThread::Post(std::function<void()> fn) {
  auto boxed = std::make_unique<std::function<void()>>(std::move(fn));
  if (!PostMessageW(hwnd_, kPostMessage, 0, reinterpret_cast<LPARAM>(boxed.get()))) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "PostMessage");
  }
  boxed.release();
}

void Win32GuiThread::PumpUntil(const std::function<bool()>& done) {
  // Only the worker's calls: its sent Synchronize calls, which any look at
  // the queue runs, and the work posted to this thread's hidden window.
  // Everything else (input, closing, DPI changes, timers, a quit request)
  // waits for the program's own loop: dispatched from inside a wait, a
  // message could free the very object that waits.
  while (!done()) {
    MSG m;
    while (PeekMessageW(&m, hwnd_, kPostMessage, kPostMessage, PM_REMOVE)) {
      DispatchMessageW(&m);
      if (done()) return;
    }
    if (done()) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_SENDMESSAGE | QS_POSTMESSAGE);
  }
}

}  // namespace lf::win32
