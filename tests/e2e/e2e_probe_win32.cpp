// A small Windows program of the end-to-end tests: it plays the host of the
// display settings' preview and looks at the player's windows from outside,
// printing what it finds as "name=value" lines.
//
//   lf_e2e_probe preview <saver> <handle argument>  host a preview and end it
//   lf_e2e_probe window <title>                    a top-level window's geometry
//   lf_e2e_probe close <title>                     click its close box
//   lf_e2e_probe cursor <x> <y>                    put the pointer there
//   lf_e2e_probe cover <r> <g> <b> <seconds>       a screen-covering window in
//                                                  one colour, as a desktop
//   lf_e2e_probe capture <x> <y>                   a pixel of the desktop as a
//                                                  capture of it sees it
//   lf_e2e_probe monitors                          the monitors' rectangles
//   lf_e2e_probe controls <title>                  every control of a window, one
//                                                  JSON line each
//   lf_e2e_probe click <title> <id>                press a button (posted)
//   lf_e2e_probe settext <title> <id> <text>       set a control's text
//   lf_e2e_probe key <title> <id> <vk> [index]     a key pressed on a control (a
//                                                  list's item selected first)
//   lf_e2e_probe regbytes <key> <value> [hex]      a text value's bytes under HKCU,
//                                                  in hex, or written
//   lf_e2e_probe children <title>                  a top-level window's child
//                                                  windows, on the screen
//   lf_e2e_probe item <handle> <index>             an item of another
//                                                  program's list or tabs
//   lf_e2e_probe picture <1|2> <w> <h> <file>      a built-in preview picture
//                                                  as a PPM file
//   lf_e2e_probe icon <program>                    a program file's icon group
//   lf_e2e_probe resource <program> <name> <file>  a program file's data resource,
//                                                  written to a file
//   lf_e2e_probe syscolors <index:rrggbb>...      set system colours, as the
//                                                  display settings do (the old
//                                                  ones printed first)
//   lf_e2e_probe resources <title>                 what the process of a window
//                                                  holds: GDI and USER objects,
//                                                  private memory, transitions

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/preview_pictures.h"

namespace {

// Runs the thread's messages for `ms` milliseconds or until `done` holds.
template <typename Done>
bool PumpUntil(DWORD ms, Done done) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

struct Found {
  DWORD pid;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectProcessWindows(HWND w, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == found->pid) found->windows.push_back(w);
  return TRUE;
}

// The saver's visible top-level windows.
std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
  Found found{pid, {}};
  EnumWindows(CollectProcessWindows, reinterpret_cast<LPARAM>(&found));
  std::vector<HWND> visible;
  for (HWND w : found.windows) {
    if (IsWindowVisible(w)) visible.push_back(w);
  }
  return visible;
}

std::vector<HWND> ChildWindowsOf(HWND parent, DWORD pid) {
  Found found{pid, {}};
  EnumChildWindows(parent, CollectProcessWindows, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

int Preview(const std::string& saver, const std::string& handle_arg) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LfPreviewHost";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RegisterClassA(&wc);
  const HWND host = CreateWindowExA(0, wc.lpszClassName, "Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                    400, 300, nullptr, nullptr, wc.hInstance, nullptr);
  // The monitor picture of the display settings: a child window.
  const HWND monitor = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30, 152,
                                       112, host, nullptr, wc.hInstance, nullptr);
  std::string arg = handle_arg;
  if (arg == "MONITOR") arg = std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(monitor)));
  std::string command = "\"" + saver + "\" /p " + arg;
  std::printf("command=%s\n", command.c_str());

  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("error=cannot start the saver (%lu)\n", GetLastError());
    return 2;
  }
  const auto exited = [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; };

  int status = 0;
  if (handle_arg == "MONITOR") {
    std::vector<HWND> children;
    PumpUntil(15000, [&] {
      children = ChildWindowsOf(monitor, pi.dwProcessId);
      return !children.empty() || exited();
    });
    std::printf("children=%zu\n", children.size());
    if (children.empty()) {
      status = 1;
    } else {
      const HWND child = children.front();
      PumpUntil(1000, [] { return false; });  // let the saver finish shaping its window
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(HWND_DESKTOP, monitor, reinterpret_cast<POINT*>(&r), 2);
      std::printf("child_rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
      std::printf("child_style_child=%d\n", (GetWindowLongA(child, GWL_STYLE) & WS_CHILD) ? 1 : 0);
      std::printf("child_parent_is_monitor=%d\n", GetParent(child) == monitor ? 1 : 0);
    }
    // The display settings close: the preview's parent goes away.
    DestroyWindow(host);
    const DWORD destroyed_at = GetTickCount();
    const bool ended = PumpUntil(10000, exited);
    std::printf("ended_after_destroy=%d\n", ended ? 1 : 0);
    if (ended) std::printf("end_ms=%lu\n", GetTickCount() - destroyed_at);
    if (!ended) status = 1;
  } else {
    std::vector<HWND> tops;
    PumpUntil(15000, [&] {
      tops = TopLevelWindowsOf(pi.dwProcessId);
      return !tops.empty() || exited();
    });
    PumpUntil(1000, [] { return false; });
    std::printf("top_level=%zu\n", tops.size());
    std::printf("children=%zu\n", ChildWindowsOf(monitor, pi.dwProcessId).size());
    for (HWND w : tops) {
      std::printf("top_style_child=%d\n", (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? 1 : 0);
      PostMessageA(w, WM_CLOSE, 0, 0);
    }
    DestroyWindow(host);
    if (!PumpUntil(10000, exited)) {
      TerminateProcess(pi.hProcess, 1);
      std::printf("ended=0\n");
    } else {
      std::printf("ended=1\n");
    }
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return status;
}

int WindowInfo(const std::string& title) {
  const HWND w = FindWindowA(nullptr, title.c_str());
  if (w == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  RECT r{}, c{};
  GetWindowRect(w, &r);
  GetClientRect(w, &c);
  MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT*>(&c), 2);
  const LONG ex = GetWindowLongA(w, GWL_EXSTYLE);
  std::printf("found=1\n");
  std::printf("visible=%d\n", IsWindowVisible(w) ? 1 : 0);
  std::printf("window_rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  std::printf("client_rect=%ld,%ld,%ld,%ld\n", c.left, c.top, c.right, c.bottom);
  std::printf("topmost=%d\n", (ex & WS_EX_TOPMOST) ? 1 : 0);
  std::printf("caption=%d\n", (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION ? 1 : 0);
  std::printf("screen=%d,%d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return 0;
}

int Close(const std::string& title) {
  const HWND w = FindWindowA(nullptr, title.c_str());
  if (w == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  std::printf("found=1\n");
  return 0;
}

// Wine learns where the X pointer is only from events of its own windows; a
// pointer moved from outside while none was under it leaves a stale position
// that a starting program would read. Moving it through Wine keeps both in step.
int Cursor(int x, int y) {
  const bool moved = SetCursorPos(x, y) != FALSE;
  POINT p{};
  GetCursorPos(&p);
  std::printf("moved=%d\ncursor=%ld,%ld\n", moved ? 1 : 0, p.x, p.y);
  return moved ? 0 : 1;
}

// Stands in for what the desktop shows: one colour over the whole primary
// screen, until `seconds` have passed.
int Cover(int red, int green, int blue, int seconds) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "LfDesktopCover";
  wc.hbrBackground = CreateSolidBrush(RGB(red, green, blue));
  RegisterClassA(&wc);
  const HWND cover = CreateWindowExA(0, wc.lpszClassName, "Desktop cover", WS_POPUP | WS_VISIBLE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                     wc.hInstance, nullptr);
  if (cover == nullptr) return 1;
  UpdateWindow(cover);
  PumpUntil(300, [] { return false; });
  std::printf("shown=1\n");
  std::fflush(stdout);
  PumpUntil(static_cast<DWORD>(seconds) * 1000, [] { return false; });
  DestroyWindow(cover);
  return 0;
}

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, LPRECT r, LPARAM count) {
  std::printf("monitor%d=%ld,%ld,%ld,%ld\n", (*reinterpret_cast<int*>(count))++, r->left, r->top, r->right, r->bottom);
  return TRUE;
}

int Monitors() {
  int count = 0;
  EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, reinterpret_cast<LPARAM>(&count));
  std::printf("monitors=%d\n", count);
  return 0;
}

// One pixel of the desktop, read the way the player captures it.
int Capture(int x, int y) {
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
  const COLORREF c = GetPixel(memory, 0, 0);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  std::printf("pixel=%d,%d,%d\n", GetRValue(c), GetGValue(c), GetBValue(c));
  return 0;
}

std::string ClassOf(HWND w) {
  char name[128] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

BOOL CALLBACK PrintChild(HWND w, LPARAM) {
  char text[256] = "";
  GetWindowTextA(w, text, sizeof text);
  RECT r{};
  GetWindowRect(w, &r);
  std::printf("child=%lld|%s|%s|%d|%ld,%ld,%ld,%ld\n", static_cast<long long>(reinterpret_cast<intptr_t>(w)),
              ClassOf(w).c_str(), text, IsWindowVisible(w) ? 1 : 0, r.left, r.top, r.right, r.bottom);
  return TRUE;
}

// Every child window of a top-level window: handle, class, text, whether it
// is visible, and its rectangle on the screen.
int Children(const std::string& title) {
  const HWND w = FindWindowA(nullptr, title.c_str());
  std::printf("found=%d\n", w != nullptr ? 1 : 0);
  if (w == nullptr) return 1;
  EnumChildWindows(w, PrintChild, 0);
  return 0;
}

// Memory in the process of another program's window, for the messages
// whose arguments are pointers.
class RemoteMemory {
 public:
  RemoteMemory(HWND window, size_t size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_ != nullptr) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteMemory() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  bool ok() const { return address_ != nullptr; }
  // The remote address of `local`'s counterpart at `offset`, as a message argument.
  LPARAM At(size_t offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(address_) + offset); }
  bool Write(const void* local, size_t size, size_t offset = 0) const {
    return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, local, size, nullptr) != 0;
  }
  bool Read(void* local, size_t size, size_t offset = 0) const {
    return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, local, size, nullptr) != 0;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

// Item `index` of a list view of another program: its text.
std::string ListViewText(HWND list, int index) {
  struct Remote {
    LVITEMW item;
    wchar_t text[128];
  };
  RemoteMemory remote(list, sizeof(Remote));
  if (!remote.ok()) return {};
  LVITEMW item{};
  item.pszText = reinterpret_cast<wchar_t*>(remote.At(offsetof(Remote, text)));
  item.cchTextMax = 128;
  remote.Write(&item, sizeof item, offsetof(Remote, item));
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), remote.At(offsetof(Remote, item)));
  wchar_t wide[128] = {};
  remote.Read(wide, sizeof wide - sizeof(wchar_t), offsetof(Remote, text));
  char name[256] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, nullptr);
  return name;
}

// Selects and focuses item `index` of another program's list view, as a
// click on it would.
bool SelectListViewItem(HWND list, int index) {
  RemoteMemory remote(list, sizeof(LVITEMW));
  LVITEMW item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  return remote.ok() && remote.Write(&item, sizeof item) &&
         SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), remote.At()) != 0;
}

// Item `index` of a list box or a tab control of another program: its
// rectangle on the screen (and a tab's text), asked for through memory in
// that program, since these messages carry pointers.
int Item(HWND control, int index) {
  DWORD pid = 0;
  GetWindowThreadProcessId(control, &pid);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) {
    std::printf("error=cannot open the process\n");
    return 1;
  }
  struct Remote {
    RECT rect;
    TCITEMA tab;
    char text[128];
  };
  auto* remote = static_cast<Remote*>(VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
  Remote local{};
  const std::string kind = ClassOf(control);
  bool ok = false;
  if (kind == "ListBox") {
    std::printf("count=%lld\n", static_cast<long long>(SendMessageA(control, LB_GETCOUNT, 0, 0)));
    ok = SendMessageA(control, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&remote->rect)) !=
         LB_ERR;
  } else if (kind == WC_LISTVIEWA) {
    std::printf("count=%lld\n", static_cast<long long>(SendMessageA(control, LVM_GETITEMCOUNT, 0, 0)));
    local.rect.left = LVIR_BOUNDS;
    WriteProcessMemory(process, &remote->rect, &local.rect, sizeof local.rect, nullptr);
    ok = SendMessageA(control, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&remote->rect));
  } else if (kind == WC_TABCONTROLA) {
    std::printf("count=%lld\n", static_cast<long long>(SendMessageA(control, TCM_GETITEMCOUNT, 0, 0)));
    local.tab.mask = TCIF_TEXT;
    local.tab.pszText = remote->text;
    local.tab.cchTextMax = sizeof local.text;
    WriteProcessMemory(process, &remote->tab, &local.tab, sizeof local.tab, nullptr);
    ok = SendMessageA(control, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&remote->rect)) &&
         SendMessageA(control, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&remote->tab));
  }
  if (ok) ok = ReadProcessMemory(process, remote, &local, sizeof local, nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  std::printf("found=%d\n", ok ? 1 : 0);
  if (!ok) return 1;
  MapWindowPoints(control, HWND_DESKTOP, reinterpret_cast<POINT*>(&local.rect), 2);
  const RECT& r = local.rect;
  std::printf("rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right, r.bottom);
  local.text[sizeof local.text - 1] = 0;
  if (kind == WC_TABCONTROLA) std::printf("text=%s\n", local.text);
  return 0;
}

// A built-in picture of the effect preview, for comparing with what the
// dialog shows.
int Picture(int which, int width, int height, const std::string& file) {
  const lf::Bitmap32 picture =
      lf::DrawPreviewPicture(which == 1 ? lf::PreviewPicture::kFirst : lf::PreviewPicture::kSecond, width, height);
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr || picture.empty()) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const lf::Color32 c = picture.GetPixel(x, y);
      std::fputc(static_cast<int>(lf::RedOf(c)), f);
      std::fputc(static_cast<int>(lf::GreenOf(c)), f);
      std::fputc(static_cast<int>(lf::BlueOf(c)), f);
    }
  }
  std::fclose(f);
  std::printf("written=1\n");
  return 0;
}

BOOL CALLBACK CollectIconGroup(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<WORD>*>(ids)->push_back(LOWORD(name));
  return TRUE;
}

// A resource of `module` as bytes.
std::string ResourceBytes(HMODULE module, WORD id, LPCSTR type) {
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  return data ? std::string(static_cast<const char*>(data), SizeofResource(module, found)) : std::string();
}

// "none", or an icon's width and height.
std::string IconSize(HICON icon) {
  if (icon == nullptr) return "none";
  ICONINFO info{};
  BITMAP bitmap{};
  if (GetIconInfo(icon, &info)) {
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A mask alone holds the picture's mask and its colours, one above the other.
    if (!info.hbmColor) bitmap.bmHeight /= 2;
  }
  return std::to_string(bitmap.bmWidth) + "x" + std::to_string(bitmap.bmHeight);
}

void AppendNumber(std::string& list, int n) {
  if (!list.empty()) list += ',';
  list += std::to_string(n);
}

// The lowest-numbered icon group of a program file (the one Explorer shows):
// its number, the sizes of its pictures, which of them are PNG-compressed,
// and the width of the picture the system picks for a few sizes.
// A program file's data resource (RT_RCDATA) of that name, written to `file`.
int Resource(const std::string& program, const std::string& name, const std::string& file) {
  const HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const HRSRC found = module != nullptr ? FindResourceA(module, name.c_str(), RT_RCDATA) : nullptr;
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  std::printf("found=%d\n", data != nullptr ? 1 : 0);
  FILE* f = data != nullptr ? std::fopen(file.c_str(), "wb") : nullptr;
  const DWORD size = found != nullptr ? SizeofResource(module, found) : 0;
  const bool written = f != nullptr && std::fwrite(data, 1, size, f) == size;
  if (f != nullptr) std::fclose(f);
  if (module != nullptr) FreeLibrary(module);
  std::printf("size=%lu\nwritten=%d\n", static_cast<unsigned long>(size), written ? 1 : 0);
  return written ? 0 : 1;
}

int Icon(const std::string& program) {
  const HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::printf("loaded=0\n");
    return 1;
  }
  std::vector<WORD> groups;
  EnumResourceNamesA(module, RT_GROUP_ICON, CollectIconGroup, reinterpret_cast<LONG_PTR>(&groups));
  std::printf("groups=%zu\n", groups.size());
  if (groups.empty()) return 1;
  const WORD lowest = *std::min_element(groups.begin(), groups.end());
  std::printf("lowest=%u\n", lowest);
  // The group: a 6-byte header, then 14 bytes for each picture.
  const std::string group = ResourceBytes(module, lowest, RT_GROUP_ICON);
  std::string sizes, png;
  for (size_t at = 6; at + 14 <= group.size(); at += 14) {
    const int side = static_cast<unsigned char>(group[at]) == 0 ? 256 : static_cast<unsigned char>(group[at]);
    WORD id = 0;
    std::copy_n(group.data() + at + 12, 2, reinterpret_cast<char*>(&id));
    AppendNumber(sizes, side);
    if (ResourceBytes(module, id, RT_ICON).rfind("\x89PNG", 0) == 0) AppendNumber(png, side);
  }
  std::printf("sizes=%s\npng=%s\n", sizes.c_str(), png.c_str());
  for (const int side : {16, 24, 32, 48, 256}) {
    const auto icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(lowest), IMAGE_ICON, side, side, 0));
    std::printf("loaded%d=%s\n", side, IconSize(icon).c_str());
    if (icon != nullptr) DestroyIcon(icon);
  }
  FreeLibrary(module);
  return 0;
}

BOOL CALLBACK CountWindow(HWND w, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == found->pid) found->windows.push_back(w);
  // Children of every window, ours or not: a preview lives in another's.
  EnumChildWindows(w, CollectProcessWindows, param);
  return TRUE;
}

// Every window of a process, top-level, child and message-only.
size_t WindowCountOf(DWORD pid) {
  Found found{pid, {}};
  EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&found));
  for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); w != nullptr;
       w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) found.windows.push_back(w);
  }
  std::sort(found.windows.begin(), found.windows.end());
  return static_cast<size_t>(std::unique(found.windows.begin(), found.windows.end()) - found.windows.begin());
}

// Wine keeps each process's GDI objects in a table of its own that its PEB
// names, as Windows once did: the used entries are the process's objects.
// -1 when the table cannot be read.
long long GdiTableCount(HANDLE process) {
  using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return -1;
  // The table's address in a 64-bit PEB.
  constexpr size_t kTableAt = 0xF8;
  UINT64 table = 0;
  if (!ReadProcessMemory(process, static_cast<char*>(static_cast<void*>(basic.PebBaseAddress)) + kTableAt, &table,
                         sizeof table, nullptr) ||
      table == 0) {
    return -1;
  }
  // 65536 entries of 24 bytes: object, owner, unique, type, flags, user pointer.
  constexpr size_t kEntries = 0x10000, kEntrySize = 24, kTypeAt = 14;
  std::vector<unsigned char> entries(kEntries * kEntrySize);
  if (!ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<uintptr_t>(table)), entries.data(),
                         entries.size(), nullptr)) {
    return -1;
  }
  long long used = 0;
  for (size_t i = 0; i < kEntries; ++i) used += entries[i * kEntrySize + kTypeAt] != 0 ? 1 : 0;
  return used;
}

// What the process of a window holds: its GDI and USER objects as the
// system counts them (GetGuiResources; Wine answers 0 there, so also the
// used entries of its GDI table and its windows), its private memory, and
// the transitions its run has ended (the run's window property).
int Resources(const std::string& title) {
  const HWND w = FindWindowA(nullptr, title.c_str());
  std::printf("found=%d\n", w != nullptr ? 1 : 0);
  if (w == nullptr) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) {
    std::printf("error=cannot open the process\n");
    return 1;
  }
  std::printf("gui_gdi=%lu\ngui_user=%lu\n", GetGuiResources(process, GR_GDIOBJECTS),
              GetGuiResources(process, GR_USEROBJECTS));
  std::printf("gdi_table=%lld\nwindows=%zu\n", GdiTableCount(process), WindowCountOf(pid));
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    // Wine reports no private usage (0): the soak reads the Linux process's.
    std::printf("private=%llu\nworking_set=%llu\npagefile=%llu\n",
                static_cast<unsigned long long>(memory.PrivateUsage),
                static_cast<unsigned long long>(memory.WorkingSetSize),
                static_cast<unsigned long long>(memory.PagefileUsage));
  }
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles)) std::printf("handles=%lu\n", handles);
  CloseHandle(process);
  std::printf("transitions=%lld\n",
              static_cast<long long>(reinterpret_cast<intptr_t>(GetPropA(w, "Lumaframer.Transitions"))));
  return 0;
}

// SetSysColors, which every top-level window hears of (WM_SYSCOLORCHANGE).
int SysColors(const std::vector<std::string>& settings) {
  std::vector<int> indexes;
  std::vector<COLORREF> colours;
  for (const std::string& setting : settings) {
    const size_t colon = setting.find(':');
    if (colon == std::string::npos || setting.size() != colon + 7) return 2;
    const int index = std::atoi(setting.substr(0, colon).c_str());
    const unsigned long rgb = std::strtoul(setting.substr(colon + 1).c_str(), nullptr, 16);
    const COLORREF old = GetSysColor(index);
    std::printf("old%d=%02x%02x%02x\n", index, GetRValue(old), GetGValue(old), GetBValue(old));
    indexes.push_back(index);
    colours.push_back(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  const bool set = SetSysColors(static_cast<int>(indexes.size()), indexes.data(), colours.data()) != FALSE;
  // Windows' SetSysColors tells every top-level window; Wine 8's repaints
  // them but sends no message, so the probe sends it as Windows would.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  std::printf("set=%d\n", set ? 1 : 0);
  return set ? 0 : 1;
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::string TextOf(HWND w) {
  char buffer[4096] = {};
  // Through the message, which reaches into the other process.
  SendMessageA(w, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// The dialog's controls as the user sees them: class, identifier, text,
// rectangle in the dialog's client area and on the screen, state, and for
// lists, track bars and tab controls their values.
int Controls(const std::string& title) {
  const HWND dialog = FindWindowA(nullptr, title.c_str());
  if (dialog == nullptr) {
    std::printf("found=0\n");
    return 1;
  }
  DWORD pid = 0;
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(dialog, &pid), &gui);
  for (HWND w : ChildWindowsOf(dialog, pid)) {
    const std::string c = ClassOf(w);
    RECT screen{};
    GetWindowRect(w, &screen);
    RECT r = screen;
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    std::string extra;
    if (c == "Button") extra += ", \"checked\": " + std::to_string(SendMessageA(w, BM_GETCHECK, 0, 0));
    if (c == WC_LISTVIEWA) {
      // The check state as accessibility clients read it: the item's state image, 2 for checked.
      const auto n = static_cast<int>(SendMessageA(w, LVM_GETITEMCOUNT, 0, 0));
      std::string on, names;
      for (int i = 0; i < n; ++i) {
        if (SendMessageA(w, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)) {
          on += (on.empty() ? "" : ", ") + std::to_string(i + 1);
        }
        names += (names.empty() ? "" : ", ") + Json(ListViewText(w, i));
      }
      extra += ", \"items\": [" + names + "], \"checked_items\": [" + on + "], \"selected\": " +
               std::to_string(SendMessageA(w, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    if (c == TRACKBAR_CLASSA) extra += ", \"position\": " + std::to_string(SendMessageA(w, TBM_GETPOS, 0, 0));
    if (c == WC_TABCONTROLA) {
      extra += ", \"tabs\": " + std::to_string(SendMessageA(w, TCM_GETITEMCOUNT, 0, 0)) +
               ", \"selected\": " + std::to_string(SendMessageA(w, TCM_GETCURSEL, 0, 0));
    }
    std::printf(
        "{\"id\": %d, \"class\": %s, \"text\": %s, \"rect\": [%ld, %ld, %ld, %ld], "
        "\"screen\": [%ld, %ld, %ld, %ld], \"visible\": %d, \"shown\": %d, \"enabled\": %d, \"focused\": %d, "
        "\"default\": %d%s}\n",
        GetDlgCtrlID(w), Json(c).c_str(), Json(TextOf(w)).c_str(), r.left, r.top, r.right, r.bottom, screen.left,
        screen.top, screen.right, screen.bottom, IsWindowVisible(w) ? 1 : 0,
        (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0 ? 1 : 0, IsWindowEnabled(w) ? 1 : 0,
        gui.hwndFocus == w ? 1 : 0, (GetWindowLongA(w, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON && c == "Button" ? 1 : 0,
        extra.c_str());
  }
  return 0;
}

HWND ControlOf(const std::string& title, int id) {
  const HWND dialog = FindWindowA(nullptr, title.c_str());
  if (dialog == nullptr) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(dialog, &pid);
  for (HWND w : ChildWindowsOf(dialog, pid)) {
    if (GetDlgCtrlID(w) == id) return w;
  }
  return nullptr;
}

// Posted, so that a button whose click shows a modal window does not hold the probe.
int Click(const std::string& title, int id) {
  const HWND w = ControlOf(title, id);
  std::printf("found=%d\n", w != nullptr ? 1 : 0);
  return w != nullptr && PostMessageA(w, BM_CLICK, 0, 0) ? 0 : 1;
}

int SetText(const std::string& title, int id, const std::string& text) {
  const HWND w = ControlOf(title, id);
  std::printf("found=%d\n", w != nullptr ? 1 : 0);
  return w != nullptr && SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? 0 : 1;
}

int Key(const std::string& title, int id, int vk, int index) {
  const HWND w = ControlOf(title, id);
  std::printf("found=%d\n", w != nullptr ? 1 : 0);
  if (w == nullptr) return 1;
  if (index >= 0 && ClassOf(w) == WC_LISTVIEWA) {
    SelectListViewItem(w, index);
  } else if (index >= 0) {
    SendMessageA(w, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  PostMessageA(w, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
  PostMessageA(w, WM_KEYUP, static_cast<WPARAM>(vk), 0xC0000001);
  return 0;
}

// A text value's bytes under HKCU, control characters included, read as
// the player reads them, or written (REG_SZ) when `hex` is given.
int RegBytes(const std::string& key, const std::string& value, const std::string* hex) {
  HKEY k = nullptr;
  if (hex != nullptr) {
    std::string data;
    for (size_t i = 0; i + 1 < hex->size(); i += 2) data += static_cast<char>(std::stoi(hex->substr(i, 2), nullptr, 16));
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) !=
        ERROR_SUCCESS) {
      return 1;
    }
    const LONG rc = RegSetValueExA(k, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                   static_cast<DWORD>(data.size() + 1));
    RegCloseKey(k);
    std::printf("written=%d\n", rc == ERROR_SUCCESS ? 1 : 0);
    return rc == ERROR_SUCCESS ? 0 : 1;
  }
  unsigned char data[4096];
  DWORD size = sizeof data;
  DWORD type = 0;
  const bool found = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS &&
                     RegQueryValueExA(k, value.c_str(), nullptr, &type, data, &size) == ERROR_SUCCESS;
  if (k != nullptr) RegCloseKey(k);
  if (!found) {
    std::printf("found=0\n");
    return 1;
  }
  std::string text;
  for (DWORD i = 0; i < size; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", data[i]);
    text += two;
  }
  std::printf("found=1\ntype=%lu\nbytes=%s\n", type, text.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "preview") return Preview(args[1], args[2]);
  if (args.size() == 2 && args[0] == "window") return WindowInfo(args[1]);
  if (args.size() == 2 && args[0] == "close") return Close(args[1]);
  if (args.size() == 3 && args[0] == "cursor") return Cursor(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
  if (args.size() == 5 && args[0] == "cover") {
    return Cover(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                 std::atoi(args[4].c_str()));
  }
  if (args.size() == 1 && args[0] == "monitors") return Monitors();
  if (args.size() == 3 && args[0] == "capture") return Capture(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
  if (args.size() == 2 && args[0] == "controls") return Controls(args[1]);
  if (args.size() == 3 && args[0] == "regbytes") return RegBytes(args[1], args[2], nullptr);
  if (args.size() == 4 && args[0] == "regbytes") return RegBytes(args[1], args[2], &args[3]);
  if (args.size() == 3 && args[0] == "click") return Click(args[1], std::atoi(args[2].c_str()));
  if (args.size() == 4 && args[0] == "settext") return SetText(args[1], std::atoi(args[2].c_str()), args[3]);
  if ((args.size() == 4 || args.size() == 5) && args[0] == "key") {
    return Key(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
               args.size() == 5 ? std::atoi(args[4].c_str()) : -1);
  }
  if (args.size() == 2 && args[0] == "children") return Children(args[1]);
  if (args.size() == 3 && args[0] == "item") {
    return Item(reinterpret_cast<HWND>(static_cast<intptr_t>(std::atoll(args[1].c_str()))), std::atoi(args[2].c_str()));
  }
  if (args.size() == 5 && args[0] == "picture") {
    return Picture(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), args[4]);
  }
  if (args.size() == 2 && args[0] == "icon") return Icon(args[1]);
  if (args.size() == 4 && args[0] == "resource") return Resource(args[1], args[2], args[3]);
  if (args.size() == 2 && args[0] == "resources") return Resources(args[1]);
  if (args.size() >= 2 && args[0] == "syscolors") return SysColors({args.begin() + 1, args.end()});
  std::fprintf(stderr,
               "usage: lf_e2e_probe preview <saver> MONITOR|<argument> | window <title> | close <title> | cursor <x> <y>"
               " | cover <r> <g> <b> <seconds> | capture <x> <y> | monitors | children <title>"
               " | item <handle> <index> | picture <1|2> <w> <h> <file> | icon <program> | resource <program> <name> <file>"
               " | controls <title>"
               " | click <title> <id> | settext <title> <id> <text> | key <title> <id> <vk> [index]"
               " | regbytes <key> <value> [hex] | resources <title> | syscolors <index:rrggbb>...\n");
  return 2;
}
