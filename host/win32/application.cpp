/*
 * Runs the player's message loop around a hidden owner window whose caption follows the title, and
 * shows window errors in a message box through ShowMessage, which tests can replace. Run shows the
 * main window, then lets the hook and any dialog window see each queued message before it is
 * dispatched, until Terminate posts WM_QUIT.
 */
#include "host/win32/application.h"

namespace lf::win32 {

Application::Application(std::string title) : title_(std::move(title)) {
  window_.Create(0, title_, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr);
  // The lambda captures this, so the destructor clears the reporter before the object goes.
  SetWindowErrorReporter([this](const std::string& text) { ShowMessage(text, MB_OK | MB_ICONERROR); });
}

Application::~Application() { SetWindowErrorReporter(nullptr); }

void Application::SetTitle(const std::string& title) {
  title_ = title;
  SetWindowTextA(window_.hwnd(), title_.c_str());
}

int Application::ShowMessage(const std::string& text, UINT type) const {
  if (message_box_) return message_box_(text, title_, type);
  return MessageBoxA(nullptr, text.c_str(), title_.c_str(), type | MB_SETFOREGROUND);
}

void Application::Terminate() {
  // The flag lets WM_QUIT be posted once, however often Terminate is called.
  if (!terminated_) PostQuitMessage(0);
  terminated_ = true;
}

int Application::Run(const std::function<void()>& show_main) {
  if (!terminated_ && show_main) show_main();
  MSG m{};
  for (;;) {
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    // GetMessageA returns 0 for WM_QUIT and -1 on error; either ends the loop.
    if (got == 0 || got == -1) break;
    if (hook_) {
      // The copy keeps the callable alive while it runs, even if it clears hook_.
      const MessageHook hook = hook_;  // the hook may remove itself
      hook(m);
    }
    if (dialog_ != nullptr && IsWindow(dialog_) && IsDialogMessageA(dialog_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // After WM_QUIT the exit code is its wParam, which is 0 when Terminate posted it; after an error
  // it is 0.
  return m.message == WM_QUIT ? static_cast<int>(m.wParam) : 0;
}

}  // namespace lf::win32
