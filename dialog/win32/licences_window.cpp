#include "dialog/win32/licences_window.h"

#include <zlib.h>

#include <vector>

#include "config/panel_layout.h"

namespace lf::win32 {
namespace {

// The window's client area at 96 DPI: some eighty columns of the text.
constexpr int32_t kWidth = 690, kHeight = 440, kFontHeight = 13;

// A zlib stream's bytes inflated, or nothing when the stream is damaged.
std::optional<std::string> Inflate(const unsigned char* data, size_t size) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  std::string out;
  std::vector<char> chunk(64 * 1024);
  int rc = Z_OK;
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk.data(), chunk.size() - stream.avail_out);
    // No progress with input left over: a cut stream.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) rc = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// UTF-8 with line feeds as an edit control shows it: UTF-16 with CR LF.
std::wstring ForEditControl(const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const int length = MultiByteToWideChar(CP_UTF8, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, crlf.data(), static_cast<int>(crlf.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::optional<std::string> ProgramLicences() {
  const HMODULE program = GetModuleHandleA(nullptr);
  const HRSRC found = FindResourceA(program, "LICENCES", RT_RCDATA);
  if (found == nullptr) return std::nullopt;
  const HGLOBAL loaded = LoadResource(program, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  return Inflate(static_cast<const unsigned char*>(data), SizeofResource(program, found));
}

LicencesWindow::~LicencesWindow() {
  Destroy();
  if (font_ != nullptr) DeleteObject(font_);
}

void LicencesWindow::ShowModal(HWND owner, const std::string& text) {
  LicencesWindow window;
  window.Build(owner, text);
  EnableWindow(owner, FALSE);
  ShowWindow(window.hwnd(), SW_SHOW);
  SetForegroundWindow(window.hwnd());
  SetFocus(window.text_);
  MSG m{};
  while (!window.closed_) {
    const BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // The application is ending: leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // Esc ends the window wherever its focus is; the text would keep the key.
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE &&
        (m.hwnd == window.hwnd() || IsChild(window.hwnd(), m.hwnd))) {
      window.OnClose();
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The owner comes back before the window goes, so the activation returns to it.
  EnableWindow(owner, TRUE);
  window.Destroy();
  SetActiveWindow(owner);
}

void LicencesWindow::Build(HWND owner, const std::string& text) {
  Create(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, "Licences",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, 0, 0, 0, 0, owner);
  text_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                          0, 0, 0, 0, hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageW(text_, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextW(text_, ForEditControl(text).c_str());
  SendMessageW(text_, EM_SETSEL, 0, 0);

  // Centred on the monitor of the owner, at its scale.
  const UINT dpi = WindowDpi(owner);
  const SIZE size = WindowSizeForClient(hwnd(), ScaleLength(kWidth, dpi), ScaleLength(kHeight, dpi));
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT& work = mi.rcWork;
  SetFont(WindowDpi(hwnd()));
  SetWindowPos(hwnd(), nullptr, work.left + (work.right - work.left - size.cx) / 2,
               work.top + (work.bottom - work.top - size.cy) / 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void LicencesWindow::SetFont(UINT dpi) {
  // A fixed-pitch font: the texts line up their columns with spaces.
  const HFONT font = CreateFontA(-ScaleLength(kFontHeight, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 FIXED_PITCH | FF_MODERN, "Courier New");
  SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

// Ends the modal loop, which then destroys the window.
void LicencesWindow::OnClose() { closed_ = true; }

HBRUSH LicencesWindow::OnControlColor(HDC dc, HWND) {
  // A page to read, in the scheme's colours, not the grey of a read-only box.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}

void LicencesWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  Window::OnDpiChanged(dpi, suggested);
  SetFont(dpi);
}

LRESULT LicencesWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // The text fills the window.
      MoveWindow(text_, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(text_);
      return 0;
    case WM_GETMINMAXINFO: {
      if (hwnd() == nullptr) break;
      const UINT dpi = WindowDpi(hwnd());
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {ScaleLength(200, dpi), ScaleLength(120, dpi)};
      return 0;
    }
    default:
      break;
  }
  return Window::OnMessage(message, wparam, lparam);
}

}  // namespace lf::win32
