#pragma once
// The application object of the player: its title, the hidden top-level
// window that owns the main window (so the run shows no taskbar button of
// its own), the message hook that sees every queued message before it is
// dispatched, and the message loop.

#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/window.h"

namespace lf::win32 {

class Application {
 public:
  // Errors that escape a window's handler are shown in its error box.
  explicit Application(std::string title);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const std::string& title() const { return title_; }
  // Also the caption of the application's window.
  void SetTitle(const std::string& title);
  HWND window() const { return window_.hwnd(); }

  using MessageHook = std::function<void(const MSG&)>;
  // The hook sees each message the loop takes from the queue, before it is
  // dispatched; it may remove itself while it runs.
  void SetMessageHook(MessageHook hook) { hook_ = std::move(hook); }
  void ClearMessageHook() { hook_ = nullptr; }

  // A message box captioned with the current title, in front of everything.
  // Tests replace how it is shown, since a real one waits for a person.
  using MessageBoxFn = std::function<int(const std::string& text, const std::string& caption, UINT type)>;
  int ShowMessage(const std::string& text, UINT type) const;
  void SetMessageBoxFunction(MessageBoxFn show) { message_box_ = std::move(show); }

  // Keyboard navigation of a dialog-like window (Tab, Enter, Esc).
  void SetDialogWindow(HWND dialog) { dialog_ = dialog; }

  // Asks the message loop to end.
  void Terminate();
  bool terminated() const { return terminated_; }

  // Shows the main window with `show_main` (unless termination has been asked
  // for already) and processes messages until Terminate. Returns the exit code.
  int Run(const std::function<void()>& show_main);

 private:
  class AppWindow final : public Window {};

  std::string title_;
  AppWindow window_;
  MessageHook hook_;
  MessageBoxFn message_box_;
  HWND dialog_ = nullptr;
  bool terminated_ = false;
};

}  // namespace lf::win32
