#include "trans/speed_table.h"

#include <algorithm>

namespace lf {

namespace {

constexpr SpeedTableRow kRows[] = {
    {800, {800, 600, 400, 200, 100, 60, 40, 20, 8, 4}},
    {1024, {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4}},
};

}  // namespace

std::span<const SpeedTableRow> SpeedTableRows() { return kRows; }

int32_t SpeedTableSteps(int32_t window_width, int32_t effect_speed) {
  const int32_t speed = std::clamp(effect_speed, kMinEffectSpeed, kMaxEffectSpeed);
  for (const auto& row : kRows) {
    if (row.width == window_width) return row.steps[static_cast<size_t>(speed - 1)];
  }
  // Steps below 1 would make every effect fail (they divide by the count).
  return std::max(window_width / speed / 4 * 4, kMinSpeedTableSteps);
}

}  // namespace lf
