/*
 * Tests DecideExit, which decides from an input message whether the run ends, whether to open the
 * builder page or set the wallpaper, and how the three exit settings, the suspended flag and the
 * multi-monitor flag change that answer. State builds a FilterState with the chosen exit settings
 * and a start point of (100, 200). Each message is given as its kind, key, packed coordinates and
 * cursor position.
 */
#include "host/exit_filter.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

// x goes into the low 16 bits and y into the next 16, so -1 becomes 65535 rather than a negative
// value.
uint64_t Coords(int x, int y) { return static_cast<uint64_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

FilterState State(bool move, bool button, bool keyboard) {
  FilterState s;
  s.exit = {move, button, keyboard};
  // Mouse movement is measured from this point.
  s.start_point = {100, 200};
  return s;
}

TEST(DecideExit, MouseMovesBeyondFivePixelsEndTheRun) {
  // A move ends the run only when x or y differs from the start by more than 5; 95 to 105 and 195
  // to 205 keep it going.
  const struct {
    int x, y;
    bool ends;
  } cases[] = {
      {100, 200, false}, {105, 205, false}, {95, 195, false}, {106, 200, true},
      {94, 200, true},   {100, 206, true},  {100, 194, true},
  };
  for (const auto& c : cases) {
    // All three exit settings are on, so only the distance decides.
    const auto d = DecideExit(State(true, true, true), {msg::kMouseMove, 0, Coords(c.x, c.y), {}});
    EXPECT_EQ(d.end_run, c.ends) << c.x << "," << c.y;
  }
}

TEST(DecideExit, MouseCoordinatesComeFromTheMessageOrTheCursor) {
  auto s = State(true, true, true);
  // Message coordinates are unsigned 16-bit halves: -1 is 65535, far away.
  EXPECT_TRUE(DecideExit(s, {msg::kMouseMove, 0, Coords(-1, 200), {}}).end_run);
  // With several monitors the cursor position counts, not the message.
  s.multi_monitor = true;
  // In multi-monitor mode the message's own coordinates are ignored: the cursor at (103,197) is
  // within 5 of the start, and (-100,200) is 200 pixels away even though the message says
  // (100,200).
  EXPECT_FALSE(DecideExit(s, {msg::kMouseMove, 0, Coords(900, 900), {103, 197}}).end_run);
  EXPECT_TRUE(DecideExit(s, {msg::kMouseMove, 0, Coords(100, 200), {-100, 200}}).end_run);
}

TEST(DecideExit, EachMessageKindFollowsItsExitSetting) {
  const uint32_t keys[] = {msg::kKeyDown, msg::kKeyUp, msg::kSysKeyDown, msg::kSysKeyUp};
  const uint32_t buttons[] = {msg::kActivate,    msg::kActivateApp,  msg::kNcActivate,
                              msg::kLButtonDown, msg::kRButtonDown, msg::kMButtonDown};
  // The eight bit patterns cover every combination of the three settings.
  for (int bits = 0; bits < 8; ++bits) {
    const bool move = bits & 1, button = bits & 2, keyboard = bits & 4;
    const auto s = State(move, button, keyboard);
    for (const uint32_t m : keys) EXPECT_EQ(DecideExit(s, {m, 'A', 0, {}}).end_run, keyboard) << m << " " << bits;
    for (const uint32_t m : buttons) EXPECT_EQ(DecideExit(s, {m, 0, 0, {}}).end_run, button) << m << " " << bits;
    // (300,300) is far beyond the 5-pixel limit, so only the move setting decides.
    EXPECT_EQ(DecideExit(s, {msg::kMouseMove, 0, Coords(300, 300), {}}).end_run, move) << bits;
    // Messages the filter does not know never end the run.
    for (const uint32_t m : {0x000Fu, 0x0113u, 0x0202u, 0x020Au}) EXPECT_FALSE(DecideExit(s, {m, 0, 0, {}}).end_run);
  }
}

TEST(DecideExit, FunctionKeys) {
  const struct {
    uint32_t message, key;
    bool keyboard;
    ExitDecision expected;
  } cases[] = {
      // F1 ends the run and the builder page replaces the exit link.
      {msg::kKeyDown, msg::kVkF1, true, {true, true, false}},
      // F2 sets the wallpaper and keeps the run; its release is an ordinary key.
      {msg::kKeyDown, msg::kVkF2, true, {false, false, true}},
      {msg::kKeyUp, msg::kVkF2, true, {true, false, false}},
      {msg::kKeyUp, msg::kVkF1, true, {true, false, false}},
      // Without the keyboard condition neither key does anything.
      {msg::kKeyDown, msg::kVkF1, false, {false, false, false}},
      {msg::kKeyDown, msg::kVkF2, false, {false, false, false}},
  };
  for (const auto& c : cases) {
    // Move and button settings are on in every case, so only the keyboard flag varies.
    const auto d = DecideExit(State(true, true, c.keyboard), {c.message, c.key, 0, {}});
    EXPECT_EQ(d.end_run, c.expected.end_run) << c.message << " " << c.key << " " << c.keyboard;
    EXPECT_EQ(d.open_builder_page, c.expected.open_builder_page) << c.message << " " << c.key;
    EXPECT_EQ(d.set_wallpaper, c.expected.set_wallpaper) << c.message << " " << c.key;
  }
}

TEST(DecideExit, NothingEndsTheRunWhileSuspended) {
  auto s = State(true, true, true);
  s.suspended = true;
  for (const uint32_t m : {msg::kMouseMove, msg::kKeyDown, msg::kLButtonDown, msg::kActivateApp}) {
    // Each message carries F2 and a far position, so without the suspension it would act.
    const auto d = DecideExit(s, {m, msg::kVkF2, Coords(600, 600), {}});
    EXPECT_FALSE(d.end_run || d.open_builder_page || d.set_wallpaper) << m;
  }
}

}  // namespace
}  // namespace lf
