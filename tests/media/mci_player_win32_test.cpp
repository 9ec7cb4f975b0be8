// The MCI player under Windows (Wine's null sound device in the tests): it
// plays, tells the end to its window, and reports clips' sizes.

#include "media/win32/mci_player.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace lf::win32 {
namespace {

struct Notification {
  WPARAM flags;
  LPARAM device;
};
std::vector<Notification> g_notifications;

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == MM_MCINOTIFY) {
    g_notifications.push_back({wparam, lparam});
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A message-only window that collects MM_MCINOTIFY, and a child window to
// play clips into.
class MciTest : public ::testing::Test {
 protected:
  MciTest() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &NotifyProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LfMciTest";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "LfMciTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    g_notifications.clear();
  }
  ~MciTest() override {
    player_.reset();
    DestroyWindow(window_);
  }

  // Pumps messages until a notification arrives or `ms` have passed.
  std::optional<Notification> WaitNotification(DWORD ms) {
    const DWORD start = GetTickCount();
    // Woken as soon as a message arrives, as a window's message loop is.
    while (g_notifications.empty() && GetTickCount() - start < ms) {
      MSG m;
      while (g_notifications.empty() && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      if (g_notifications.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    if (g_notifications.empty()) return std::nullopt;
    const Notification n = g_notifications.front();
    g_notifications.erase(g_notifications.begin());
    return n;
  }

  // A mono 8-bit WAV of a tone.
  std::filesystem::path Wav(const std::string& name, double seconds) {
    const uint32_t rate = 8000, n = static_cast<uint32_t>(rate * seconds);
    std::vector<uint8_t> f;
    auto put = [&f](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&f](const char* t) {
      for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put(36 + n, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate, 4);
    put(1, 2);
    put(8, 2);
    tag("data");
    put(n, 4);
    for (uint32_t i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>(128 + 60 * std::sin(i * 0.3)));
    const auto file = dir_ / name;
    test::WriteFileBytes(file, f);
    return file;
  }

  MciPlayer& Player() {
    if (!player_) player_.emplace(window_);
    return *player_;
  }

  test::ScratchDir dir_;
  HWND window_ = nullptr;
  std::optional<MciPlayer> player_;
};

TEST_F(MciTest, AWavPlaysToItsEndAndTheEndIsNotified) {
  MciPlayer& player = Player();
  player.SetFileName(Wav("tone.wav", 0.2));
  player.Open();
  ASSERT_NE(player.device(), 0u);
  EXPECT_NO_THROW(player.SetDisplay(nullptr)) << "a sound device has no window, and none is no error";
  player.Play();
  const auto n = WaitNotification(10000);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->flags, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_TRUE(player.OnNotify(n->flags, n->device));
  EXPECT_EQ(player.notify_value(), NotifyValue::kSuccessful);
}

// The playlist closes a device as soon as its completion arrives, while
// the driver's playback thread may still be leaving the driver: the driver
// must stay loaded for it (Wine otherwise crashes that thread).
TEST_F(MciTest, ClosingAtOnceOnEachCompletionIsSafe) {
  MciPlayer& player = Player();
  player.SetFileName(Wav("short.wav", 0.05));
  for (int i = 0; i < 20; ++i) {
    player.Open();
    player.Play();
    const auto n = WaitNotification(5000);
    ASSERT_TRUE(n.has_value()) << i;
    player.Close();
  }
}

TEST_F(MciTest, ANotificationOfADeviceClosedSinceCountsAsAborted) {
  MciPlayer& player = Player();
  player.SetFileName(Wav("long.wav", 5));
  player.Open();
  const MCIDEVICEID old = player.device();
  player.Play();
  player.Close();
  EXPECT_EQ(player.device(), 0u);
  // Whatever the closed device still says (aborted, or a late success).
  EXPECT_FALSE(player.OnNotify(MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(old)));
  EXPECT_EQ(player.notify_value(), NotifyValue::kAborted);
  if (const auto n = WaitNotification(1000)) {
    EXPECT_NE(n->flags, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
  }
}

// A completion still waiting in the queue when its device is closed and
// another opened (MCI reuses device numbers) belongs to the old opening:
// it never counts as the new one's.
TEST_F(MciTest, ALateCompletionOfAClosedOpeningNeverCountsForTheNextOne) {
  MciPlayer& player = Player();
  player.SetFileName(Wav("short.wav", 0.05));
  player.Open();
  const MCIDEVICEID first = player.device();
  player.Play();
  // The track ends and its completion is posted, but no message is taken yet.
  Sleep(1500);
  player.Close();
  player.SetFileName(Wav("next.wav", 5));
  player.Open();
  EXPECT_EQ(player.device(), first) << "MCI gave the next opening another number; the case is not the one meant";
  int accepted = 0;
  while (const auto n = WaitNotification(1000)) accepted += player.OnNotify(n->flags, n->device) ? 1 : 0;
  EXPECT_EQ(accepted, 0);
  // The new opening's own completions still arrive.
  player.SetFileName(Wav("last.wav", 0.1));
  player.Open();
  player.Play();
  const auto n = WaitNotification(10000);
  ASSERT_TRUE(n.has_value());
  EXPECT_TRUE(player.OnNotify(n->flags, n->device));
  EXPECT_EQ(player.notify_value(), NotifyValue::kSuccessful);
}

TEST_F(MciTest, WhatCannotBeOpenedThrowsWithMcisText) {
  MciPlayer& player = Player();
  test::WriteFileBytes(dir_ / "what.xyz", {1, 2, 3});
  for (const char* name : {"missing.wav", "what.xyz"}) {
    player.SetFileName(dir_ / name);
    try {
      player.Open();
      ADD_FAILURE() << name << " opened";
    } catch (const MediaError& e) {
      EXPECT_GT(std::string(e.what()).size(), 6u) << name;
    }
    EXPECT_EQ(player.device(), 0u);
  }
}

class ChildPanel final : public VideoPanel {
 public:
  explicit ChildPanel(HWND hwnd) : hwnd_(hwnd) {}
  void Place(const Rect&) override {}
  void Show(bool) override {}
  void Enable(bool) override {}
  Rect ClientRect() const override { return Rect{0, 0, 192, 144}; }
  void* native_handle() const override { return hwnd_; }

 private:
  HWND hwnd_;
};

TEST_F(MciTest, AClipReportsItsSizeAndPlaysInAPanel) {
  HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 192, 144, top, nullptr, nullptr, nullptr);
  ChildPanel panel(child);
  MciPlayer& player = Player();
  player.SetFileName(std::filesystem::path(LF_SAMPLES_DIR) / "pictures" / "05-bounce.avi");
  player.Open();
  EXPECT_EQ(player.DisplayRect(), (Rect{0, 0, 160, 120}));
  player.SetDisplay(&panel);
  player.SetDisplayRect(panel.ClientRect());
  player.Play();
  const auto n = WaitNotification(15000);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->flags, static_cast<WPARAM>(MCI_NOTIFY_SUCCESSFUL));
  player.Close();
  DestroyWindow(top);
}

}  // namespace
}  // namespace lf::win32
