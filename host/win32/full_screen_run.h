#pragma once
// The full-screen run: the payload read, the exit filter installed, every
// other monitor covered by a window of its own, the slideshow started and driven by the timer,
// and the run's end (password check, media, close) through the portable
// FinishScreenSaver.

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "host/exit_filter.h"
#include "host/run_end.h"
#include "host/win32/monitor_window.h"
#include "host/win32/saver_form.h"
#include "media/run_media.h"
#include "media/win32/mci_player.h"
#include "media/win32/panel_display.h"
#include "platform/win32/win32_display_surface.h"
#include "platform/win32/win32_gui_thread.h"
#include "show/read_data.h"
#include "slideshow/run.h"

namespace lf::win32 {

class FullScreenRun final : public SaverForm, private RunEndActions {
 public:
  FullScreenRun(Application& app, std::vector<std::string> args, std::filesystem::path program);
  ~FullScreenRun() override;

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  bool OnEraseBackground(HDC dc) override;
  void OnPaint(HDC dc, const RECT& dirty) override;
  void OnTimer(UINT_PTR id) override;
  // MM_MCINOTIFY: the media player's completion.
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  class ShowHost;
  class MediaHostOfRun;

  void CreateMonitorForms();
  void HideWindows();
  void StartMedia();
  void ShowFirstItem();
  void FormHide();
  void DeactivateScrSaver(const MSG& m);
  void SetCurrentImageAsWallpaper();
  void ShowWallpaperNotice(std::string_view message);
  void EnableSlideshowTimer(bool on);
  void SetTimerInterval(UINT ms);

  // RunEndActions: what FinishScreenSaver acts on.
  bool TransitionRunning() override;
  bool StopTransitionRequested() override;
  void Suspend() override;
  void Resume() override;
  bool VerifyPassword() override;
  void StopMedia() override;
  void CloseWindow() override;
  void SetSkipFinalFrame() override;
  void RequestStopTransition() override;

  RunData run_;
  bool suspended_ = false;
  POINT start_point_{};
  bool multi_monitor_ = false;
  bool filter_installed_ = false;
  bool closing_ = false;
  // Kept here until the slideshow's engine exists to carry it.
  bool stop_transition_ = false;

  bool timer_enabled_ = false;
  UINT timer_interval_ = 5000;

  // The monitors, the primary first, and the windows on all but the primary
  // (which the main window covers).
  std::vector<RECT> monitors_;
  std::vector<std::unique_ptr<MonitorWindow>> monitor_forms_;
  // The slideshow presents onto the windows' surfaces through this thread's
  // message loop.
  std::optional<Win32GuiThread> gui_;
  DisplaySurface main_surface_;
  std::unique_ptr<ShowHost> show_host_;
  std::unique_ptr<Slideshow> slideshow_;

  // The media player (music and clips), the panel clips are drawn in, and
  // the playlist and clip steps over them.
  std::unique_ptr<PanelDisplay> panel_display_;
  std::unique_ptr<MciPlayer> player_;
  std::unique_ptr<MediaHostOfRun> media_host_;
  std::unique_ptr<RunMedia> media_;
};

}  // namespace lf::win32
