#pragma once
// A small wrapper over a Win32 window: one window class whose procedure
// hands every message to the object that created the window, as a call of
// a typed handler. Each handler's default does what the system does.

#include <windows.h>

#include <functional>
#include <string>

namespace lf::win32 {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window (ANSI, the program's text is in the ANSI code page).
  // Throws std::system_error when the system refuses.
  void Create(DWORD ex_style, const std::string& title, DWORD style, int x, int y, int width, int height,
              HWND parent_or_owner, HMENU id_or_menu = nullptr);
  void Destroy();

  HWND hwnd() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }

 protected:
  // WM_PAINT, between BeginPaint and EndPaint; `dirty` is the part to paint.
  virtual void OnPaint(HDC dc, const RECT& dirty);
  // WM_ERASEBKGND: true when the handler has erased (or wants nothing erased).
  virtual bool OnEraseBackground(HDC dc);
  virtual void OnTimer(UINT_PTR id);
  // WM_COMMAND from a control, a menu or an accelerator: true when handled.
  virtual bool OnCommand(int id, int code, HWND control);
  // WM_NOTIFY from a control: true when handled, with the answer in `result`.
  virtual bool OnNotify(const NMHDR& header, LRESULT& result);
  // WM_HSCROLL or WM_VSCROLL from a control (a track bar, for one).
  virtual void OnControlScroll(HWND control, int code, bool horizontal);
  // WM_DRAWITEM and WM_MEASUREITEM for an owner-drawn control: true when handled.
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& item);
  virtual bool OnMeasureItem(MEASUREITEMSTRUCT& item);
  // WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: the brush a label, check box,
  // radio button or group box paints its background with; null for the
  // system's default.
  virtual HBRUSH OnControlColor(HDC dc, HWND control);
  // WM_SETCURSOR for the window or a child under the pointer: true when the
  // handler has set the cursor.
  virtual bool OnSetCursor(HWND under, int hit_test);
  // WM_CLOSE: the default destroys the window.
  virtual void OnClose();
  // WM_DPICHANGED: the default takes the rectangle the system suggests.
  virtual void OnDpiChanged(UINT dpi, const RECT& suggested);
  // The window has been destroyed; hwnd() is null from here on.
  virtual void OnDestroyed() {}
  // Every message without a typed handler; the default hands it to DefWindowProcA.
  virtual LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
};

// An exception that a handler lets escape ends there, in the window
// procedure: it would otherwise cross the system's frames and end the
// process through std::terminate, saving nothing. The handler's remaining
// steps are skipped, the message answers 0, and the error goes to the
// reporter (the application's error box; a message box of its own until
// one is set). Returns the previous reporter.
using WindowErrorReporter = std::function<void(const std::string& text)>;
WindowErrorReporter SetWindowErrorReporter(WindowErrorReporter reporter);

// The window class's name, for tests and for finding our windows.
inline constexpr char kWindowClassName[] = "LumaframerWindow";
// The resource number of the program's icon group (saver/lumaframer.rc):
// the lowest, which Explorer shows for the program file.
inline constexpr int kProgramIconId = 1;

// The window's DPI (96 when the system cannot tell).
UINT WindowDpi(HWND hwnd);
// A length in 96-DPI pixels at the window's DPI.
int Scale(int length, UINT dpi);

// Client-area size to window size for the window's styles and DPI.
SIZE WindowSizeForClient(HWND hwnd, int client_width, int client_height);

}  // namespace lf::win32
