#include "media/win32/mci_player.h"

#include <digitalv.h>

#include <string>
#include <system_error>

namespace lf::win32 {

namespace {

constexpr char kOpeningClass[] = "LumaframerMciOpening";

// Throws MediaError with MCI's own text for a failed command.
void Check(MCIERROR error, const char* command) {
  if (error == 0) return;
  char text[256] = {};
  if (!mciGetErrorStringA(error, text, sizeof text)) text[0] = '\0';
  throw MediaError(std::string(command) + ": " + (text[0] != '\0' ? text : "MCI error " + std::to_string(error)));
}

// Keeps every MCI driver that is loaded in memory for the rest of the
// process. A driver's playback thread may still be on its way out of the
// driver's code when its completion arrives; closing the device then (as
// the playlist does at once) unloads the driver under that thread on Wine,
// which crashes the thread and leaves the process hanging.
void PinLoadedMciDrivers() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\MCI32", 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    return;
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256], module[MAX_PATH];
    DWORD name_size = 256, module_bytes = sizeof module - sizeof(wchar_t), type = 0;
    if (RegEnumValueW(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(module), &module_bytes) !=
        ERROR_SUCCESS) {
      break;
    }
    if (type != REG_SZ) continue;
    module[module_bytes / sizeof(wchar_t)] = L'\0';
    HMODULE pinned = nullptr;
    // Fails, and pins nothing, for a driver that is not loaded.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, module, &pinned);
  }
  RegCloseKey(key);
}

}  // namespace

MciPlayer::MciPlayer(HWND notify_window) : window_(notify_window) {}

MciPlayer::~MciPlayer() {
  notify_ = false;
  Close();
}

// An opening's completions go on to the player's window, as they arrive.
LRESULT CALLBACK MciPlayer::OpeningProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != MM_MCINOTIFY) return DefWindowProcA(hwnd, message, wparam, lparam);
  const auto target = reinterpret_cast<HWND>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return target != nullptr ? SendMessageA(target, message, wparam, lparam) : 0;
}

void MciPlayer::CloseOpeningWindow() {
  if (opening_window_ != nullptr) DestroyWindow(opening_window_);
  opening_window_ = nullptr;
}

void MciPlayer::Close() {
  if (device_ == 0) {
    CloseOpeningWindow();
    return;
  }
  MCI_GENERIC_PARMS close{};
  close.dwCallback = Callback();
  // A device that refuses to close is given up all the same: it cannot be
  // used any more either way.
  mciSendCommandA(device_, MCI_CLOSE, WaitOrNotify(), reinterpret_cast<DWORD_PTR>(&close));
  device_ = 0;
  CloseOpeningWindow();
}

void MciPlayer::Open() {
  Close();
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &MciPlayer::OpeningProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kOpeningClass;
    return RegisterClassA(&wc) != 0;
  }();
  if (registered) {
    opening_window_ = CreateWindowExA(0, kOpeningClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  }
  if (opening_window_ == nullptr) {
    throw MediaError("open: " + std::system_category().message(static_cast<int>(GetLastError())));
  }
  SetWindowLongPtrA(opening_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window_));
  MCI_OPEN_PARMSW open{};
  open.dwCallback = Callback();
  const std::wstring name = file_.wstring();
  open.lpstrElementName = name.c_str();
  // No device type: MCI picks the one registered for the file's extension.
  const MCIERROR error =
      mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | WaitOrNotify(), reinterpret_cast<DWORD_PTR>(&open));
  if (error != 0) CloseOpeningWindow();
  Check(error, "open");
  device_ = open.wDeviceID;
  PinLoadedMciDrivers();
}

void MciPlayer::Play() {
  MCI_PLAY_PARMS play{};
  play.dwCallback = Callback();
  Check(mciSendCommandA(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), "play");
}

void MciPlayer::SetDisplay(VideoPanel* panel) {
  if (device_ == 0) return;
  MCI_DGV_WINDOW_PARMSW window{};
  window.hWnd = panel != nullptr ? static_cast<HWND>(panel->native_handle()) : MCI_DGV_WINDOW_DEFAULT;
  const MCIERROR error =
      mciSendCommandW(device_, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&window));
  if (panel != nullptr) Check(error, "window");
}

void MciPlayer::SetDisplayRect(const Rect& r) {
  // MCI rectangles hold a width and a height in place of right and bottom.
  MCI_DGV_PUT_PARMS put{};
  put.rc = RECT{r.left, r.top, r.width(), r.height()};
  Check(mciSendCommandA(device_, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT,
                        reinterpret_cast<DWORD_PTR>(&put)),
        "put");
}

Rect MciPlayer::DisplayRect() {
  MCI_DGV_RECT_PARMS where{};
  Check(mciSendCommandA(device_, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&where)),
        "where");
  const RECT& rc = where.rc;
  return Rect{rc.left, rc.top, rc.left + rc.right, rc.top + rc.bottom};
}

bool MciPlayer::OnNotify(WPARAM flags, LPARAM device) {
  // Some devices (Wine's MPEG video device) name no device: 0 counts as the
  // open one.
  if (device_ == 0 || (device != 0 && static_cast<MCIDEVICEID>(device) != device_)) {
    value_ = NotifyValue::kAborted;
    return false;
  }
  switch (flags) {
    case MCI_NOTIFY_SUCCESSFUL: value_ = NotifyValue::kSuccessful; break;
    case MCI_NOTIFY_SUPERSEDED: value_ = NotifyValue::kSuperseded; break;
    case MCI_NOTIFY_ABORTED: value_ = NotifyValue::kAborted; break;
    default: value_ = NotifyValue::kFailure; break;
  }
  return true;
}

}  // namespace lf::win32
