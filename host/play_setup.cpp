/*
 * Prepares window and monitor data. A window id is parsed from decimal or hex text. The monitor
 * areas are ordered with the primary first, clipped to the screen and stripped of empty and
 * duplicate entries. OnPrimaryMonitor relies on that order and treats the front area as primary.
 */
#include "host/play_setup.h"

#include <algorithm>
#include <charconv>

namespace lf {

std::optional<uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // "0x" or "0X" switches to hex only when digits follow: "0x1F" gives 31, while "0x" alone fails
  // as decimal.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Signs are refused explicitly, and a result of 0 is not an id.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  if (error != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
  return id;
}

std::vector<MonitorArea> RunMonitors(const std::vector<MonitorArea>& reported, size_t primary, int32_t screen_width,
                                     int32_t screen_height) {
  std::vector<MonitorArea> order;
  // An out-of-range primary index leaves the reported order as it is.
  if (primary < reported.size()) order.push_back(reported[primary]);
  for (size_t i = 0; i < reported.size(); ++i) {
    if (i != primary) order.push_back(reported[i]);
  }
  std::vector<MonitorArea> monitors;
  for (const MonitorArea& m : order) {
    const int64_t left = std::max<int64_t>(m.x, 0);
    const int64_t top = std::max<int64_t>(m.y, 0);
    // Sums are taken in 64 bits. A monitor at (-1920, 0, 1920, 1080) on a 1920-wide screen clips
    // to left 0, right 0 and is dropped.
    const int64_t right = std::min<int64_t>(int64_t{m.x} + m.width, screen_width);
    const int64_t bottom = std::min<int64_t>(int64_t{m.y} + m.height, screen_height);
    if (right <= left || bottom <= top) continue;
    const MonitorArea clipped{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                              static_cast<int32_t>(bottom - top)};
    // Duplicates after clipping keep their first occurrence, so the primary stays in front.
    if (std::find(monitors.begin(), monitors.end(), clipped) == monitors.end()) monitors.push_back(clipped);
  }
  // Falls back to the whole screen when nothing survives; the result is empty only when the screen
  // size is not positive.
  if (monitors.empty() && screen_width > 0 && screen_height > 0) {
    monitors.push_back(MonitorArea{0, 0, screen_width, screen_height});
  }
  return monitors;
}

bool OnPrimaryMonitor(const MonitorArea& window, const std::vector<MonitorArea>& monitors) {
  // With no monitors, any window counts as on the primary.
  if (monitors.empty()) return true;
  const auto contains = [](const MonitorArea& a, int64_t x, int64_t y) {
    return x >= a.x && x < int64_t{a.x} + a.width && y >= a.y && y < int64_t{a.y} + a.height;
  };
  const MonitorArea& primary = monitors.front();
  // True when either area contains the other's centre: a window at (0, 0, 800, 600) has centre
  // (400, 300) inside a 1920×1080 primary.
  return contains(primary, int64_t{window.x} + window.width / 2, int64_t{window.y} + window.height / 2) ||
         contains(window, int64_t{primary.x} + primary.width / 2, int64_t{primary.y} + primary.height / 2);
}

}  // namespace lf
