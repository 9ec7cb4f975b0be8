#pragma once
// The Seconds spin edit: a number box and its up-down buttons, kept to a
// range. Typing changes the value as soon as the text is a number (kept to
// the range); when the box loses the focus, it shows the value again, so a
// number out of range or an emptied box never stays on screen.

#include <windows.h>

#include <cstdint>
#include <optional>

namespace lf::win32 {

class SpinEdit {
 public:
  void Attach(HWND edit, HWND buttons, int32_t minimum, int32_t maximum);
  HWND edit() const { return edit_; }

  // Shows `value` (unless the user is typing in the box).
  void Show(int32_t value);
  // The number the box holds now, if it holds one (EN_CHANGE).
  std::optional<int32_t> Typed() const;
  // The focus left the box: show `value` whatever the text says.
  void Settle(int32_t value);

 private:
  void SetText(int32_t value);

  HWND edit_ = nullptr;
  HWND buttons_ = nullptr;
};

}  // namespace lf::win32
