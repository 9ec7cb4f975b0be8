#pragma once
// The decision of the full-screen run's message filter: does this input end
// the run? A plain function of the message and the run's state, so that the
// Win32 filter only gathers its inputs and acts on the answer.

#include <cstdint>

namespace lf {

// Message numbers and keys the filter looks at (the Win32 values).
namespace msg {
constexpr uint32_t kActivate = 0x0006;
constexpr uint32_t kActivateApp = 0x001C;
constexpr uint32_t kNcActivate = 0x0086;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kMButtonDown = 0x0207;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkF2 = 0x71;
}  // namespace msg

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct ExitConditions {
  bool mouse_move = true;
  bool mouse_button = true;
  bool keyboard = true;
};

struct FilterState {
  ExitConditions exit;
  ScreenPoint start_point;
  bool multi_monitor = false;
  bool suspended = false;
};

struct FilterMessage {
  uint32_t message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;
  // Where the pointer is now, in screen coordinates (only read for a mouse
  // move on a system with several monitors).
  ScreenPoint cursor;
};

struct ExitDecision {
  bool end_run = false;           // call FinishScreenSaver(true)
  bool open_builder_page = false;  // F1: the builder page replaces the exit link
  bool set_wallpaper = false;      // F2: the wallpaper command runs instead of ending
};

// A mouse move ends the run only beyond 5 pixels from `start_point` in x or y.
constexpr int32_t kMouseMoveTolerance = 5;

ExitDecision DecideExit(const FilterState& state, const FilterMessage& m);

}  // namespace lf
