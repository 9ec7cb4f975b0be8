/*
 * Attach pairs the edit box with its up-down buttons and must come first; Show and Settle rewrite
 * the box through SetText, which also moves the buttons' position, and Typed reads the box back
 * through ParseSpinText.
 */
#include "dialog/win32/spin_edit.h"

#include <commctrl.h>

#include <string>

#include "config/panel_view.h"

namespace lf::win32 {

void SpinEdit::Attach(HWND edit, HWND buttons, int32_t minimum, int32_t maximum) {
  edit_ = edit;
  buttons_ = buttons;
  // Nine characters hold any nine-digit number, which fits an int32.
  SendMessageA(edit_, EM_SETLIMITTEXT, 9, 0);
  SendMessageA(buttons_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
  SendMessageA(buttons_, UDM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
}

void SpinEdit::SetText(int32_t value) {
  const std::string text = std::to_string(value);
  SetWindowTextA(edit_, text.c_str());
  // Keeps the buttons stepping from the value now shown.
  SendMessageA(buttons_, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
}

void SpinEdit::Show(int32_t value) {
  // Setting the text reports a change again: only set what differs.
  if (GetFocus() == edit_ || Typed() == value) return;
  SetText(value);
}

std::optional<int32_t> SpinEdit::Typed() const {
  char text[16] = {};
  GetWindowTextA(edit_, text, sizeof text);
  return ParseSpinText(text);
}

void SpinEdit::Settle(int32_t value) {
  const std::optional<int32_t> typed = Typed();
  // An empty or non-numeric box gives no value, so it is always rewritten.
  if (typed && *typed == value) return;
  SetText(value);
}

}  // namespace lf::win32
