#pragma once
// The main window of every mode: built from its design (caption "Screen
// Saver", client area 608 x 460), shaped by the mode controller while it is
// built, and shown by the message loop. What a mode does with the window
// lives in a class of its own: FullScreenRun, PreviewWindow, ConfigDialog.

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/panel_state.h"
#include "host/win32/screen_saver.h"
#include "payload/temp_folder.h"
#include "platform/win32/window.h"
#include "show/read_data.h"

namespace lf::win32 {

class Application;

class SaverForm : public Window, public HostForm {
 public:
  static constexpr int kDesignClientWidth = 608;
  static constexpr int kDesignClientHeight = 460;

  SaverForm(Application& app, std::vector<std::string> args, std::filesystem::path program);
  ~SaverForm() override;

  // Builds the window from its design and the mode's contents; the mode
  // controller then shapes it and fires the mode's event, and FormCreate
  // runs last. An error of FormCreate is reported in an error box and the
  // window stays; an error of the mode's event escapes.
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
  // The mode's child windows, made before the mode controller runs.
  virtual void CreateContents() {}
  // The panel the mode controller shows in configuration mode, if any.
  virtual HWND ConfigurationPanel() const { return nullptr; }
  // The mode controller's event for the mode (inside Build, before FormCreate).
  virtual void ModeActive() {}
  virtual void FormCreate() = 0;
  virtual void FormShow() {}
  // The mode's closing steps, before the window is destroyed.
  virtual void FormClose() = 0;
  // The window has been shown as a normal window (a dialog takes the focus).
  virtual void Shown() {}

  void OnClose() override;
  void OnDpiChanged(UINT dpi, const RECT& suggested) override;
  void OnDestroyed() override;

  Application& app() { return app_; }
  const std::filesystem::path& program() const { return program_; }
  ScreenSaver* screen_saver() { return screen_saver_.get(); }
  // The mode controller's undo steps run now.
  void ReleaseScreenSaver() { screen_saver_.reset(); }
  State state() const { return state_; }

  // The run's private temporary folder, made on first use; throws when it
  // cannot be made.
  const TempFolder& Temp();

  // ReadData with its failure report. A program file that cannot be read,
  // and a temporary folder that cannot be made, fail the same way: the
  // pointer shows, the one message comes up and the application ends.
  bool ReadRunData(bool preview_only, PanelState* panel, RunData& run);
  void ReportLoadFailure();
  // An error of a step that has no guard of its own, in the standard error box.
  void ReportError(const std::string& text);

 private:
  Application& app_;
  std::vector<std::string> args_;
  std::filesystem::path program_;
  std::unique_ptr<ScreenSaver> screen_saver_;
  std::optional<TempFolder> temp_;

  // The window's shape when it is shown.
  State state_ = State::kNormal;
  bool centred_ = false;
  bool stay_on_top_ = false;
};

}  // namespace lf::win32
