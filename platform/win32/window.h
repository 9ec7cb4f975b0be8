#pragma once
// A small wrapper over a Win32 window: one window class whose procedure
// hands every message to the object that created the window.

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
  // Every message of the window; the default hands it to DefWindowProcA.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // The window has been destroyed; hwnd() is null from here on.
  virtual void OnDestroyed() {}

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
};

// The window class's name, for tests and for finding our windows.
inline constexpr char kWindowClassName[] = "LumaframerWindow";

// The window's DPI (96 when the system cannot tell).
UINT WindowDpi(HWND hwnd);
// A length in 96-DPI pixels at the window's DPI.
int Scale(int length, UINT dpi);

// Client-area size to window size for the window's styles and DPI.
SIZE WindowSizeForClient(HWND hwnd, int client_width, int client_height);

}  // namespace lf::win32
