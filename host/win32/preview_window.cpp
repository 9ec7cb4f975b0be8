#include "host/win32/preview_window.h"

#include "host/win32/display.h"
#include "media/preview_picture.h"

namespace lf::win32 {
namespace {

constexpr UINT_PTR kParentWatchTimer = 2;
// How often the preview looks whether its parent window still exists.
constexpr UINT kParentWatchMs = 250;

}  // namespace

void PreviewWindow::FormCreate() {
  // The watch comes first: a picture that fails must not leave the process
  // behind its host.
  WatchPreviewParent();
  LoadPreviewImage();
}

void PreviewWindow::WatchPreviewParent() {
  if (screen_saver() != nullptr && screen_saver()->preview_parent() != nullptr) {
    SetTimer(hwnd(), kParentWatchTimer, kParentWatchMs, nullptr);
  }
}

void PreviewWindow::LoadPreviewImage() {
  picture_ = LoadPreviewPicture(program(), Temp());
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void PreviewWindow::FormClose() {
  ShowWindow(hwnd(), SW_HIDE);
  ReleaseScreenSaver();
}

bool PreviewWindow::OnEraseBackground(HDC) { return true; }

void PreviewWindow::OnPaint(HDC dc, const RECT&) {
  RECT client{};
  GetClientRect(hwnd(), &client);
  if (!picture_) {
    FillWithColor(dc, client, 0);
    return;
  }
  if (stretched_.width() != client.right || stretched_.height() != client.bottom) {
    stretched_ = StretchPreview(*picture_, client.right, client.bottom);
  }
  BlitRect(dc, stretched_, stretched_.bounds());
}

void PreviewWindow::OnTimer(UINT_PTR id) {
  if (id != kParentWatchTimer || screen_saver() == nullptr) return;
  if (!IsWindow(screen_saver()->preview_parent())) {
    KillTimer(hwnd(), kParentWatchTimer);
    PostMessageA(hwnd(), WM_CLOSE, 0, 0);
  }
}

}  // namespace lf::win32
