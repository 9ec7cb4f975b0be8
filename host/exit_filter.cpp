/*
 * Decides whether one input message ends a full-screen run. A suspended run ignores everything.
 * Key messages end it when keyboard exit is on, and button and activation messages when button
 * exit is on. A mouse move ends it only when mouse-move exit is on and the pointer lies beyond the
 * tolerance. F1 and F2 key-downs then adjust a decision to end.
 */
#include "host/exit_filter.h"

#include <cstdlib>

namespace lf {
namespace {

bool MovedTooFar(const FilterState& state, const FilterMessage& m) {
  ScreenPoint p = m.cursor;
  if (!state.multi_monitor) {
    // The message's own coordinates, both halves read unsigned.
    p.x = static_cast<int32_t>(m.lparam & 0xFFFF);
    p.y = static_cast<int32_t>((m.lparam >> 16) & 0xFFFF);
  }
  const int64_t dx = std::llabs(int64_t{p.x} - state.start_point.x);
  const int64_t dy = std::llabs(int64_t{p.y} - state.start_point.y);
  return dx > kMouseMoveTolerance || dy > kMouseMoveTolerance;
}

bool AsksForEnd(const FilterState& state, const FilterMessage& m) {
  switch (m.message) {
    case msg::kMouseMove:
      return state.exit.mouse_move && MovedTooFar(state, m);
    case msg::kKeyDown:
    case msg::kKeyUp:
    case msg::kSysKeyDown:
    case msg::kSysKeyUp:
      return state.exit.keyboard;
    case msg::kActivate:
    case msg::kActivateApp:
    case msg::kNcActivate:
    case msg::kLButtonDown:
    case msg::kRButtonDown:
    case msg::kMButtonDown:
      return state.exit.mouse_button;
    default:
      return false;
  }
}

}  // namespace

ExitDecision DecideExit(const FilterState& state, const FilterMessage& m) {
  ExitDecision d;
  if (state.suspended) return d;
  d.end_run = AsksForEnd(state, m);
  // Both keys count only once a key-down already ends the run, so keyboard exit must be on. F1
  // still ends the run, while F2 turns the end into the wallpaper command.
  if (d.end_run && m.message == msg::kKeyDown && m.wparam == msg::kVkF1) d.open_builder_page = true;
  if (d.end_run && m.message == msg::kKeyDown && m.wparam == msg::kVkF2) {
    d.set_wallpaper = true;
    d.end_run = false;
  }
  return d;
}

}  // namespace lf
