// The window wrapper under Wine or Windows: an exception that a handler lets
// escape stops in the window procedure and is reported, and the window and
// the process go on.

#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/window.h"

namespace lf::win32 {
namespace {

constexpr UINT kThrowSystemError = WM_APP + 1;
constexpr UINT kThrowBadAlloc = WM_APP + 2;

class ThrowingWindow final : public Window {
 public:
  int handled = 0;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == kThrowSystemError) {
      // What creating a window throws when the system's handles run out.
      throw std::system_error(ERROR_NOT_ENOUGH_MEMORY, std::system_category(), "CreateWindowEx");
    }
    if (message == kThrowBadAlloc) throw std::bad_alloc();
    if (message == WM_APP) return ++handled;
    return Window::OnMessage(message, wparam, lparam);
  }
};

TEST(Win32Window, AnExceptionEscapingAHandlerIsReportedAndTheWindowGoesOn) {
  std::vector<std::string> reports;
  const WindowErrorReporter old = SetWindowErrorReporter([&](const std::string& text) { reports.push_back(text); });
  ThrowingWindow window;
  window.Create(0, "throwing", WS_POPUP, 0, 0, 10, 10, nullptr);

  const struct {
    UINT message;
    const char* reported;
  } cases[] = {{kThrowSystemError, "CreateWindowEx"}, {kThrowBadAlloc, "Out of memory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    reports.clear();
    // Sent and posted: both reach the procedure, from the caller or from the loop.
    EXPECT_EQ(SendMessageA(window.hwnd(), c.message, 0, 0), 0);
    ASSERT_TRUE(PostMessageA(window.hwnd(), c.message, 0, 0));
    MSG m;
    while (PeekMessageA(&m, window.hwnd(), 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string& report : reports) EXPECT_NE(report.find(c.reported), std::string::npos) << report;
  }
  EXPECT_TRUE(IsWindow(window.hwnd()));
  EXPECT_EQ(SendMessageA(window.hwnd(), WM_APP, 0, 0), 1);
  SetWindowErrorReporter(old);
}

}  // namespace
}  // namespace lf::win32
