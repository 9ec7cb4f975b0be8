// The main window's modes at the edges of their start: a load that cannot
// begin, a preview whose picture fails.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/win32/registry_store.h"
#include "dialog/win32/config_dialog.h"
#include "host/win32/application.h"
#include "host/win32/full_screen_run.h"
#include "host/win32/preview_window.h"
#include "payload/payload_fixture.h"
#include "support/test_files.h"

namespace lf::win32 {
namespace {

// An application whose message boxes are recorded instead of shown.
struct RecordingApp {
  RecordingApp() : app("Screen Saver") {
    app.SetMessageBoxFunction([this](const std::string& text, const std::string&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  Application app;
  std::vector<std::string> messages;
};

// Runs the thread's messages for up to `ms` or until `done` holds.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= ms) return false;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// An environment variable set for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    char buffer[4096];
    const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer) old_ = std::string(buffer, n);
    SetEnvironmentVariableA(name, value.c_str());
  }
  ~ScopedEnv() { SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SaverFormsWin32, ATemporaryFolderThatCannotBeMadeFailsTheFullScreenLoad) {
  test::ScratchDir dir;
  const auto saver = test::WriteSaver(dir.path(), test::SmallSpec());
  // The temporary folder named by the environment is a file: no folder of
  // the run's own can be made inside it.
  const auto not_a_folder = dir / "file";
  test::WriteFileBytes(not_a_folder, {1});
  RecordingApp rec;
  {
    const ScopedEnv tmp("TMP", not_a_folder.string());
    const ScopedEnv temp("TEMP", not_a_folder.string());
    FullScreenRun run(rec.app, {"/s"}, saver);
    run.Build();
  }
  // The load's one message and the end, never a window that nothing ends.
  EXPECT_EQ(rec.messages, std::vector<std::string>{kReadDataFailureText});
  EXPECT_TRUE(rec.app.terminated());
}

TEST(SaverFormsWin32, AConfigurationWhoseProgramCannotBeReadEndsWithoutSaving) {
  test::ScratchDir dir;
  RegistryStore registry;
  // An unreadable program has no title: its dialog would save under the key
  // that every screen saver with an empty title shares.
  const std::string shared_key = SettingsKeyName("");
  const auto before = registry.ReadKey(shared_key);
  ASSERT_FALSE(before && before->count("Seconds") != 0) << "the shared key already holds settings";

  RecordingApp rec;
  {
    ConfigDialog dialog(rec.app, {"/c"}, dir / "missing.scr");
    dialog.Build();
    EXPECT_EQ(rec.messages, std::vector<std::string>{kReadDataFailureText});
    EXPECT_TRUE(rec.app.terminated());
    if (dialog.hwnd() != nullptr) SendMessageA(dialog.hwnd(), WM_CLOSE, 0, 0);
  }
  const auto after = registry.ReadKey(shared_key);
  EXPECT_FALSE(after && after->count("Seconds") != 0) << "the failed dialog saved settings";
}

TEST(SaverFormsWin32, APreviewWhosePictureFailsStillWatchesItsParent) {
  test::ScratchDir dir;
  RecordingApp rec;
  const HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  const std::string handle = std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(host)));
  PreviewWindow preview(rec.app, {"/p", handle}, dir / "missing.scr");
  preview.Build();
  ASSERT_EQ(GetParent(preview.hwnd()), host);
  EXPECT_EQ(rec.messages.size(), 1u) << "the failed picture is reported";
  EXPECT_FALSE(rec.app.terminated());

  // The host goes away without taking the preview's window with it, as a
  // host in another process may: the watch alone ends the preview.
  SetParent(preview.hwnd(), nullptr);
  DestroyWindow(host);
  EXPECT_TRUE(PumpUntil(3000, [&] { return rec.app.terminated(); }));
}

}  // namespace
}  // namespace lf::win32
