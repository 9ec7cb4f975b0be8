#pragma once
// The main window: the full-screen surface of a run, the contents of the
// small preview, or the configuration dialog, as the mode controller
// shapes it while the window is built. Its handlers translate messages into
// calls of the run's plain logic (exit decision, run end, settings, panel).

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/panel_state.h"
#include "gfx/bitmap32.h"
#include "host/exit_filter.h"
#include "host/run_end.h"
#include "host/win32/screen_saver.h"
#include "payload/read_data.h"
#include "payload/temp_folder.h"
#include "platform/win32/win32_display_surface.h"
#include "platform/win32/win32_gui_thread.h"
#include "platform/win32/window.h"
#include "slideshow/run.h"
#include "trans/engine.h"

namespace lf::win32 {

class Application;

// A plain child window with the dialog face colour that hands its
// children's commands to its parent.
class Panel final : public Window {
 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

// A window that shows its display surface at its top-left (the second
// monitor's window).
class BitmapWindow final : public Window {
 public:
  DisplaySurface& surface() { return surface_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  DisplaySurface surface_;
};

class SaverWindow final : public Window, public HostForm, private RunEndActions {
 public:
  // The design: caption "Screen Saver", black, client area 608 x 460.
  static constexpr int kDesignClientWidth = 608;
  static constexpr int kDesignClientHeight = 460;
  static constexpr int kCloseButtonId = 100;

  SaverWindow(Application& app, std::vector<std::string> args, std::filesystem::path program);
  ~SaverWindow() override;

  // Builds the window from its design; the mode controller then shapes it
  // and fires the mode's events, and FormCreate runs last. An error of
  // FormCreate is reported in an error box and the window stays.
  void Build();
  // The message loop's first act: shows the window as its mode wants it.
  void ShowMain();

  // HostForm
  HWND hwnd() const override { return Window::hwnd(); }
  std::vector<HWND> panels() const override;
  void SetState(State state) override { state_ = state; }
  void SetCentredOnScreen() override { centred_ = true; }
  void SetBorderless() override;
  void SetDialogFrame() override;
  void SetStayOnTop() override { stay_on_top_ = true; }
  void SetClientSize(int width, int height) override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnDestroyed() override;

 private:
  // Mode events (inside Build, before FormCreate).
  void ScreenSaverMainSaverActive();
  void ScreenSaverPreviewActive();
  void ScreenSaverConfigBoxActive();

  void FormCreate();
  void CreateFullScreen();
  void CreateSecondForm();
  void ShowFirstItem();
  void FormShow();
  void FormHide();
  void FormClose();

  // ReadData with its failure report.
  bool ReadData(bool preview_only);
  void LoadPreviewImage();
  void DeactivateScrSaver(const MSG& m);
  void SetCurrentImageAsWallpaper();
  void TimerTimer();
  void WatchPreviewParent();
  void LayoutConfigBox();

  void EnableSlideshowTimer(bool on);
  // What the slideshow asks of the window: its timer, the end of the run,
  // the desktop.
  class ShowHost;
  const TempFolder& Temp();

  // RunEndActions: what FinishScreenSaver and RestartTimer act on.
  bool TransitionRunning() override { return engine_ != nullptr && engine_->transition_running(); }
  bool StopTransitionRequested() override { return engine_ != nullptr ? engine_->stop_transition() : stop_transition_; }
  void Suspend() override;
  void Resume() override;
  bool VerifyPassword() override;
  void StopMedia() override {}
  void CloseWindow() override;
  void StopTransitionWithoutFinalFrame() override;
  void EnableTimer() override { EnableSlideshowTimer(true); }

  Application& app_;
  std::vector<std::string> args_;
  std::filesystem::path program_;
  std::unique_ptr<ScreenSaver> screen_saver_;

  // The window's shape when it is shown.
  State state_ = State::kNormal;
  bool centred_ = false;
  bool stay_on_top_ = false;
  SIZE client_design_{kDesignClientWidth, kDesignClientHeight};

  // Run state.
  bool saver_active_ = false;
  bool preview_active_ = false;
  bool suspended_ = false;
  POINT start_point_{};
  bool multi_monitor_ = false;
  bool skip_transition_ = false;
  bool filter_installed_ = false;
  bool closing_ = false;
  // The transition engine of the slideshow, whose flags the run's end reads
  // and sets; without one, no transition runs and the stop request is kept here.
  TransitionEngine* engine_ = nullptr;
  bool stop_transition_ = false;

  bool timer_enabled_ = false;
  UINT timer_interval_ = 5000;

  RunData run_;
  PanelState panel_;
  std::optional<TempFolder> temp_;
  Bitmap32 frame_;
  std::optional<Bitmap32> preview_picture_;
  Bitmap32 preview_frame_;  // the picture stretched to the window
  std::unique_ptr<BitmapWindow> second_form_;
  // The slideshow of a full-screen run, presenting on the windows' surfaces
  // through this thread's message loop.
  std::optional<Win32GuiThread> gui_;
  DisplaySurface main_surface_;
  std::unique_ptr<ShowHost> show_host_;
  std::unique_ptr<Slideshow> slideshow_;

  Panel cfg_box_;
  HWND close_button_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace lf::win32
