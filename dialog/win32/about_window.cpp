#include "dialog/win32/about_window.h"

#include "dialog/win32/licences_window.h"
#include "host/links.h"
#include "host/win32/shell_open.h"

namespace lf::win32 {

void AboutWindow::ShowModal(HWND owner, const AboutTexts& texts) {
  AboutWindow about(texts);
  about.Build(owner);
  const HWND window = about.hwnd();
  EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  about.focus_ = about.control(AboutItem::kBtnClose);
  SetFocus(about.focus_);
  MSG m{};
  while (!about.closed_) {
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // The application is ending: leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (IsDialogMessageA(window, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The owner comes back before the window goes, so the activation returns to it.
  EnableWindow(owner, TRUE);
  about.Destroy();
  SetActiveWindow(owner);
}

void AboutWindow::Build(HWND owner) {
  Create(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, "About", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
         0, 0, 0, 0, owner);
  for (const AboutRow& row : kAboutLayout) {
    std::string_view caption = row.caption;
    if (row.item == AboutItem::kTitle && !texts_.title.empty()) caption = texts_.title;
    if (row.item == AboutItem::kText && !texts_.author.empty()) caption = texts_.author;
    if (row.item == AboutItem::kLink) caption = texts_.website;
    controls_[static_cast<size_t>(row.item)] = CreateControl(row.kind, ControlId(row.item), caption, hwnd(), true);
  }
  AddLink(control(AboutItem::kLink));
  if (texts_.website.empty()) ShowWindow(control(AboutItem::kLink), SW_HIDE);
  AddLink(control(AboutItem::kLicences));
  licences_ = ProgramLicences();
  if (!licences_) ShowWindow(control(AboutItem::kLicences), SW_HIDE);

  // Centred on the monitor the dialog is on, at its scale.
  const UINT dpi = WindowDpi(owner);
  const SIZE size = WindowSizeForClient(hwnd(), ScaleLength(kAboutWidth, dpi), ScaleLength(kAboutHeight, dpi));
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& work = mi.rcWork;
  SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - size.cx) / 2,
               work.top + (work.bottom - work.top - size.cy) / 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout(WindowDpi(hwnd()));
}

void AboutWindow::Layout(uint32_t dpi) {
  DialogFonts fonts = DialogFonts::At(dpi);
  for (const AboutRow& row : kAboutLayout) {
    const HWND c = control(row.item);
    PlaceControl(c, ScaleRect(row.rect, dpi), fonts.For(row.kind));
    if (row.kind == ControlKind::kLinkLabel) PlaceControl(c, FitLinkToText(c, ScaleRect(row.rect, dpi)), nullptr);
  }
  // The old fonts go only once no control uses them.
  fonts_ = std::move(fonts);
}

bool AboutWindow::OnCommand(int id, int code, HWND) {
  if (id == ControlId(AboutItem::kLicences) && code == STN_CLICKED) {
    if (licences_) LicencesWindow::ShowModal(hwnd(), *licences_);
    return true;
  }
  if (id == ControlId(AboutItem::kLink) && code == STN_CLICKED) {
    // The address the web site button opens ("http://" in front when it has
    // no web scheme): a bare name given to the shell could start a program.
    OpenWebAddress(hwnd(), WebsiteAddress(texts_.website), SW_SHOWNORMAL);
    return true;
  }
  if ((id == ControlId(AboutItem::kBtnClose) && code == BN_CLICKED) || id == IDOK || id == IDCANCEL) {
    OnClose();
    return true;
  }
  return false;
}

// Ends the modal loop, which then destroys the window.
void AboutWindow::OnClose() { closed_ = true; }

LRESULT AboutWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_ACTIVATE) return ControlHost::OnMessage(message, wparam, lparam);
  KeepFocusOverActivation(hwnd(), wparam, focus_);
  return 0;
}

void AboutWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  Window::OnDpiChanged(dpi, suggested);
  const SIZE size = WindowSizeForClient(hwnd(), ScaleLength(kAboutWidth, dpi), ScaleLength(kAboutHeight, dpi));
  SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout(dpi);
}

}  // namespace lf::win32
