#pragma once
// The step count of a slideshow transition, from the window width and the
// EffectSpeed setting (1 = "Smooth" .. 10 = "Fast").

#include <array>
#include <cstdint>
#include <span>

namespace lf {

constexpr int32_t kMinEffectSpeed = 1;
constexpr int32_t kMaxEffectSpeed = 10;
// The fewest steps a transition gets from the table.
constexpr int32_t kMinSpeedTableSteps = 4;

// Widths with steps of their own, per EffectSpeed 1..10.
struct SpeedTableRow {
  int32_t width;
  std::array<int32_t, kMaxEffectSpeed> steps;
};

std::span<const SpeedTableRow> SpeedTableRows();

// Steps for a window `window_width` pixels wide: the row of that width, or
// else (width div speed) rounded down to a multiple of 4. A speed outside
// 1..10 (a stored setting is used unchanged) counts as the nearest of 1 and
// 10; windows too narrow for the formula get 4 steps.
int32_t SpeedTableSteps(int32_t window_width, int32_t effect_speed);

}  // namespace lf
