// The effect preview on a real window: what its picture window shows before,
// during and after previews, after a repaint, at another DPI, and when it is
// destroyed while a preview runs.

#include "dialog/win32/transition_preview.h"

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "config/preview_pictures.h"
#include "platform/win32/win32_gui_thread.h"
#include "platform/win32/window.h"

namespace lf::win32 {
namespace {

constexpr int kCrossfade = 115;
constexpr int kSlideFromLeft = 5;
// The frame as the Effects page places it, in 96-DPI pixels.
constexpr RECT kFrame{10, 10, 131, 107};
// Long enough for any preview under a slow Wine; the waits end as soon as
// what they wait for shows.
constexpr DWORD kTimeoutMs = 15000;

class Parent final : public Window {
 public:
  Parent() { Create(WS_EX_TOPMOST, "Preview test", WS_POPUP | WS_VISIBLE, 0, 0, 320, 260, nullptr); }
};

// The threads of this process.
int ThreadCount() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

class TransitionPreviewWin32 : public testing::Test {
 protected:
  void Create(UINT dpi = 96) {
    preview_ = std::make_unique<TransitionPreview>(parent_.hwnd(), kFrame, dpi, [this] { return selected_; });
  }
  HWND picture_window() const { return GetWindow(preview_->hwnd(), GW_CHILD); }

  // The frame at (at, at) in the parent (the parent sits at the screen's
  // origin), its bevel `bevel` wide around a picture of width x height.
  void ExpectGeometry(int at, int bevel, int width, int height) const {
    RECT frame{}, picture{};
    GetWindowRect(preview_->hwnd(), &frame);
    GetWindowRect(picture_window(), &picture);
    EXPECT_EQ(frame.left, at);
    EXPECT_EQ(frame.top, at);
    EXPECT_EQ(frame.right - frame.left, width + 2 * bevel);
    EXPECT_EQ(frame.bottom - frame.top, height + 2 * bevel);
    EXPECT_EQ(picture.left - frame.left, bevel);
    EXPECT_EQ(picture.top - frame.top, bevel);
    EXPECT_EQ(picture.right - picture.left, width);
    EXPECT_EQ(picture.bottom - picture.top, height);
  }

  // What the picture window shows once its pending repaints are done.
  Bitmap32 Shown() const {
    const HWND w = picture_window();
    UpdateWindow(w);
    RECT r{};
    GetClientRect(w, &r);
    Bitmap32 shown(r.right, r.bottom);
    const HDC dc = GetDC(w);
    const HDC memory = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, -r.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(r.bottom), shown.bits(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(w, dc);
    shown.SetAlphaOpaque();
    return shown;
  }

  // The dialog's message loop, timers and all, until `done` holds or the
  // time is up.
  template <typename Done>
  bool PumpUntil(Done done, DWORD ms = kTimeoutMs) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return done();
  }

  // Clicks and waits until the frame shows `end`; true when it showed a mix
  // of the pictures on the way.
  bool PlayTo(const Bitmap32& end, const Bitmap32& start) {
    preview_->EffectClicked();
    bool mixed = false;
    const bool ended = PumpUntil([&] {
      const Bitmap32 now = Shown();
      mixed |= now != start && now != end;
      return now == end;
    });
    EXPECT_TRUE(ended);
    return mixed;
  }

  Win32GuiThread gui_;
  Parent parent_;
  int selected_ = kCrossfade;
  std::unique_ptr<TransitionPreview> preview_;
  const Bitmap32 first_ = DrawPreviewPicture(PreviewPicture::kFirst, 119, 95);
  const Bitmap32 second_ = DrawPreviewPicture(PreviewPicture::kSecond, 119, 95);
};

TEST_F(TransitionPreviewWin32, PlaysFromTheSecondPictureToTheFirstAndTheNextClickBack) {
  Create();
  ExpectGeometry(10, 1, 119, 95);
  // The lowered bevel: shadow above, light below.
  UpdateWindow(preview_->hwnd());
  const HDC dc = GetDC(preview_->hwnd());
  EXPECT_EQ(GetPixel(dc, 60, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, 60, 96), GetSysColor(COLOR_BTNHIGHLIGHT));
  ReleaseDC(preview_->hwnd(), dc);

  EXPECT_EQ(Shown(), second_);
  EXPECT_TRUE(PlayTo(first_, second_));
  selected_ = kSlideFromLeft;
  EXPECT_TRUE(PlayTo(second_, first_));
}

TEST_F(TransitionPreviewWin32, ARepaintShowsTheLastPicture) {
  Create();
  PlayTo(first_, second_);
  // Something else drew over the frame; its repaint brings back the picture
  // the last preview ended on.
  const HWND w = picture_window();
  const HDC dc = GetDC(w);
  const RECT all{0, 0, 119, 95};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(w, dc);
  ASSERT_NE(Shown(), first_);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(Shown(), first_);
}

TEST_F(TransitionPreviewWin32, NothingPlaysWhileNothingIsSelected) {
  selected_ = 0;
  Create();
  preview_->EffectClicked();
  // A few ticks of the timer.
  EXPECT_FALSE(PumpUntil([&] { return Shown() != second_; }, 700));
  selected_ = kCrossfade;
  EXPECT_TRUE(PumpUntil([&] { return Shown() == first_; }));
}

TEST_F(TransitionPreviewWin32, AtAnotherDpiTheFrameScalesAndARunningPreviewStops) {
  Create();
  preview_->EffectClicked();
  ASSERT_TRUE(PumpUntil([&] { return Shown() != second_; }));
  preview_->Relayout(kFrame, 192);
  ExpectGeometry(20, 2, 238, 190);
  // The frame shows where the stopped preview was going, at the new size,
  // and stays so: nothing plays on.
  const Bitmap32 first_large = DrawPreviewPicture(PreviewPicture::kFirst, 238, 190);
  EXPECT_EQ(Shown(), first_large);
  EXPECT_FALSE(PumpUntil([&] { return Shown() != first_large; }, 700));
  const Bitmap32 second_large = DrawPreviewPicture(PreviewPicture::kSecond, 238, 190);
  EXPECT_TRUE(PlayTo(second_large, first_large));
}

TEST_F(TransitionPreviewWin32, DestroyingItDuringAPreviewStopsAndWaitsForTheWorker) {
  const int threads = ThreadCount();
  Create();
  const HWND frame = preview_->hwnd();
  preview_->EffectClicked();
  ASSERT_TRUE(PumpUntil([&] { return Shown() != second_; }));
  EXPECT_GT(ThreadCount(), threads);
  preview_.reset();
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(ThreadCount(), threads);
  // What the worker left queued finds nothing to touch.
  PumpUntil([] { return false; }, 300);
}

}  // namespace
}  // namespace lf::win32
