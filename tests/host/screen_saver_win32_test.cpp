/*
 * Exercises the ScreenSaver component against real windows. TestForm is a HostForm whose shaping
 * calls only set flags and whose procedure logs WM_SYSCOMMAND, so a test can see how the component
 * shapes the form in saver, preview and configuration modes and which commands it lets through
 * while it exists. QuietOptions turns system-key blocking and pointer hiding off and makes the
 * form's panel the configuration box; Fired records the event names. Each test builds the
 * component and calls Loaded, after which the events and the mode's effects are checked.
 */
#include "host/win32/screen_saver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/application.h"

namespace lf::win32 {
namespace {

// A host form that records the messages reaching its own procedure.
class TestForm final : public Window, public HostForm {
 public:
  TestForm() {
    // Two child windows let configuration mode show one panel and hide the other.
    Create(0, "Test form", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr);
    panel_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, hwnd(), nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    other_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, hwnd(), nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  }
  HWND hwnd() const override { return Window::hwnd(); }
  // The panels handed to the component; in configuration mode only the one named in the options
  // should stay visible.
  std::vector<HWND> panels() const override { return {panel_, other_}; }
  void SetState(State s) override { state = s; }
  void SetCentredOnScreen() override { centred = true; }
  void SetBorderless() override { borderless = true; }
  void SetDialogFrame() override { dialog_frame = true; }
  void SetStayOnTop() override { on_top = true; }
  void SetClientSize(int w, int h) override { client = SIZE{w, h}; }

  HWND panel_ = nullptr;
  HWND other_ = nullptr;
  State state = State::kNormal;
  bool centred = false, borderless = false, dialog_frame = false, on_top = false;
  SIZE client{};
  std::vector<WPARAM> sys_commands;

 protected:
  // Every WM_SYSCOMMAND that gets here is logged and swallowed, so the log shows which commands
  // got past the component.
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_SYSCOMMAND) {
      sys_commands.push_back(wparam);
      return 0;
    }
    return Window::OnMessage(message, wparam, lparam);
  }
};

// Options that leave the pointer and the system's screen-saver flag alone.
ScreenSaverOptions QuietOptions(HWND panel) {
  ScreenSaverOptions o;
  o.system_keys_disabled = false;
  o.auto_mouse_hide = false;
  o.configuration_box_style = ConfigBoxStyle::kPanel;
  o.configuration_box_panel = panel;
  return o;
}

struct Fired {
  std::vector<std::string> events;
  ScreenSaverEvents Events() {
    ScreenSaverEvents e;
    e.preview_active = [this] { events.push_back("preview"); };
    e.main_saver_active = [this] { events.push_back("saver"); };
    e.config_box_active = [this] { events.push_back("config"); };
    e.before_preview_active = [this] { events.push_back("before preview"); };
    e.before_main_saver_active = [this] { events.push_back("before saver"); };
    e.before_config_box_active = [this] { events.push_back("before config"); };
    return e;
  }
};

TEST(ScreenSaverWin32, SaverModeShapesTheFormAndAnswersTheScreenSaveCommand) {
  Application app("Screen Saver");
  TestForm form;
  Fired fired;
  {
    // /s selects saver mode, and the form's own panel is the configuration box.
    ScreenSaver saver(app, form, {"/s"}, QuietOptions(form.panel_), fired.Events());
    saver.Loaded();
    // The "before" event fires first, then the mode's own event.
    EXPECT_EQ(fired.events, (std::vector<std::string>{"before saver", "saver"}));
    EXPECT_EQ(form.state, HostForm::State::kMaximized);
    EXPECT_TRUE(form.borderless);
    EXPECT_TRUE(form.on_top);
    EXPECT_FALSE(IsWindowVisible(form.panel_));  // the panel is hidden as soon as the form is loaded

    // While the component exists, SC_SCREENSAVE is answered with 0 and never reaches the form, but
    // SC_RESTORE still passes through.
    EXPECT_EQ(SendMessageA(form.hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    SendMessageA(form.hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(form.sys_commands, std::vector<WPARAM>{SC_RESTORE});
    EXPECT_TRUE(saver.VerifyPassword());  // no password asked on this system
  }
  // Unhooked with the component: the command reaches the form again.
  SendMessageA(form.hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  EXPECT_EQ(form.sys_commands.back(), static_cast<WPARAM>(SC_SCREENSAVE));
}

TEST(ScreenSaverWin32, PreviewParentsTheFormOnlyIntoAWindow) {
  Application app("Screen Saver");
  TestForm parent_form;
  const HWND parent = parent_form.hwnd();
  // The handle is passed as a decimal number, as a /p command line carries it.
  const std::string handle = std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(parent)));
  // The number of a window that no longer exists.
  std::string gone;
  {
    TestForm closed;
    // The window is destroyed when closed leaves scope, so this number names no window.
    gone = std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(closed.hwnd())));
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/p", handle}, {"/p", "abc"}, {"/p", "-1"},
                                               {"/p"}, {"/p", gone}}) {
    TestForm form;
    Fired fired;
    ScreenSaver saver(app, form, args, QuietOptions(form.panel_), fired.Events());
    saver.Loaded();
    // Only the live handle parents the form. Bad text, -1, a missing number and a destroyed window
    // still give preview mode, but with no parent.
    const bool parented = args.size() > 1 && args[1] == handle;
    EXPECT_EQ(fired.events, (std::vector<std::string>{"before preview", "preview"}));
    EXPECT_EQ(GetParent(form.hwnd()) == parent, parented) << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ((GetWindowLongA(form.hwnd(), GWL_STYLE) & WS_CHILD) != 0, parented);
    if (parented) {
      RECT r{};
      GetWindowRect(form.hwnd(), &r);
      // The form's screen rectangle is converted to the parent's client coordinates: it sits at
      // the parent's corner with a size of 152 by 112.
      MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.right - r.left, 152);
      EXPECT_EQ(r.bottom - r.top, 112);
      EXPECT_EQ(saver.preview_parent(), parent);
    } else {
      EXPECT_EQ(saver.preview_parent(), nullptr);
    }
  }
}

TEST(ScreenSaverWin32, ConfigurationShowsOnlyThePanelInACentredDialog) {
  Application app("Screen Saver");
  // Every argument that leads to configuration mode, unknown letters included, gets the same
  // dialog.
  for (const char* arg : {"/c", "-C", "/c:4711", "/x", "s"}) {
    TestForm form;
    Fired fired;
    ScreenSaver saver(app, form, {arg}, QuietOptions(form.panel_), fired.Events());
    saver.Loaded();
    EXPECT_EQ(fired.events, (std::vector<std::string>{"before config", "config"})) << arg;
    EXPECT_FALSE(GetWindowLongA(form.other_, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(GetWindowLongA(form.panel_, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(form.dialog_frame);
    EXPECT_TRUE(form.centred);
    // The client width is the panel's 100 pixels passed through MulDiv(100, 96, dpi): 100 at 96
    // DPI and 50 at 192.
    EXPECT_EQ(form.client.cx, MulDiv(100, 96, static_cast<int>(WindowDpi(form.hwnd()))));
  }
}

TEST(ScreenSaverWin32, PanelOfAnotherFormFallsBackToTheMessageStyle) {
  Application app("Screen Saver");
  TestForm form, stranger;
  // The panel belongs to stranger, not to form.
  ScreenSaverOptions options = QuietOptions(stranger.panel_);
  options.auto_enable = false;
  ScreenSaver saver(app, form, {"/c"}, options, {});
  saver.Loaded();
  // The foreign panel is refused: the style falls back to kMessageDlg and the panel is cleared.
  EXPECT_EQ(saver.options().configuration_box_style, ConfigBoxStyle::kMessageDlg);
  EXPECT_EQ(saver.options().configuration_box_panel, nullptr);
}

}  // namespace
}  // namespace lf::win32
