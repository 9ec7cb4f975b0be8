#pragma once
// A small wrapper over a Win32 window: one window class whose procedure
// hands every message to the object that created the window, as a call of
// a typed handler. Each handler's default does what the system does.

#include <windows.h>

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
