#pragma once
// The mode controller: reads the command line and puts the host form into
// the mode's shape (full screen and topmost, a child of the host's preview
// window, a centred dialog showing one panel, or the system's password
// change), hides the pointer, tells the system a screen saver runs, answers
// the system's screen-saver command, and checks the screen-saver password
// when a run ends.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "host/mode.h"

namespace lf::win32 {

class Application;

// What the controller does to the form that owns it.
class HostForm {
 public:
  enum class State { kNormal, kMinimized, kMaximized };

  virtual ~HostForm() = default;
  virtual HWND hwnd() const = 0;
  // The form's own panels (the configuration panel among them).
  virtual std::vector<HWND> panels() const = 0;
  // How the form appears when the message loop shows it.
  virtual void SetState(State state) = 0;
  virtual void SetCentredOnScreen() = 0;
  // Removes border and caption / gives the form a fixed dialog frame.
  virtual void SetBorderless() = 0;
  virtual void SetDialogFrame() = 0;
  virtual void SetStayOnTop() = 0;
  virtual void SetClientSize(int width, int height) = 0;  // in 96-DPI pixels
};

enum class ConfigBoxStyle { kMessageDlg, kPanel };

struct ScreenSaverEvents {
  std::function<void()> preview_active;
  std::function<void()> main_saver_active;
  std::function<void()> config_box_active;
  std::function<void()> password_set;
  std::function<void()> before_preview_active;
  std::function<void()> before_main_saver_active;
  std::function<void()> before_config_box_active;
  std::function<void()> before_password_set;
};

struct ScreenSaverOptions {
  bool auto_enable = true;
  bool auto_maximize = true;
  bool auto_border_less = true;
  bool auto_on_top = true;
  bool preview_window = true;
  bool main_screen_saver = true;
  bool configuration_box = true;
  ConfigBoxStyle configuration_box_style = ConfigBoxStyle::kMessageDlg;
  HWND configuration_box_panel = nullptr;
  std::string configuration_box_message = "This screen saver has no settings.";
  bool system_keys_disabled = true;
  bool password_setting = true;
  bool auto_mouse_hide = true;
  bool auto_panel_hide = true;
};

class ScreenSaver {
 public:
  // The design preview size.
  static constexpr int kPreviewWidth = 152;
  static constexpr int kPreviewHeight = 112;

  ScreenSaver(Application& app, HostForm& host, std::vector<std::string> args, ScreenSaverOptions options,
              ScreenSaverEvents events);
  // Undoes the system changes: the window procedure hook, the disabled
  // "Display Properties" window, the running-screen-saver flag, the pointer.
  ~ScreenSaver();
  ScreenSaver(const ScreenSaver&) = delete;
  ScreenSaver& operator=(const ScreenSaver&) = delete;

  // The form's design has been read: checks the panel and, with
  // auto_enable, runs the mode.
  void Loaded();
  void ActivateMode();
  void ActivatePreview();
  void ActivateMainSaver();
  void ActivateConfigBox();
  void ActivatePasswordSet();

  // The exit-time password check; true lets the run end.
  bool VerifyPassword();

  void HookWindowProc();
  void UnhookWindowProc();

  char mode_letter() const { return ModeLetter(args_); }
  // The preview's parent window once the form has been put into it.
  HWND preview_parent() const { return preview_parent_; }
  const ScreenSaverOptions& options() const { return options_; }

 private:
  static LRESULT CALLBACK SaverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                          DWORD_PTR self);
  void HideApplicationWindow();
  static void Fire(const std::function<void()>& event);

  Application& app_;
  HostForm& host_;
  std::vector<std::string> args_;
  ScreenSaverOptions options_;
  ScreenSaverEvents events_;
  bool hooked_ = false;
  HWND preview_parent_ = nullptr;
};

// "Display Properties", the system dialog that starts the configuration
// with /c and is kept disabled while the dialog is open.
inline constexpr char kDisplayPropertiesCaption[] = "Display Properties";

}  // namespace lf::win32
