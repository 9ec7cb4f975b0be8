/*
 * Checks Scheduler's choice of items through the Play helper. Play seeds a Random, calls
 * ChooseFirst once, then records the current item and whether the effect string is still non-empty
 * before each ChooseNextCounter. The expectations fix order 0 and unrecognised orders as stepping
 * in sequence. Order 1 never repeats an item back to back, and order 2 shows every item once per
 * cycle. With intro set, item 0 is shown first and never again. Separate cases cover effect
 * clearing with one or two items, and the free functions DisplayInterval and TimerStaysOn.
 */
#include "slideshow/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lf {
namespace {

struct Played {
  std::vector<int32_t> shown;
  // Whether the Effect string was still set when each item was shown.
  std::vector<bool> animated;
};

// The items a run shows: the first item, then after each step the item
// the step chose (the start sequence and every slideshow step).
Played Play(int32_t items, int32_t order, bool intro, int steps, uint32_t seed = 7) {
  Random random(seed);
  Scheduler s(items, order, intro, random);
  // Only whether this string is empty is ever checked, so its contents do not matter.
  std::string effect = "\x01\x05";
  Played p;
  s.ChooseFirst(effect);
  for (int i = 0; i < steps; ++i) {
    // Recorded before each step, so entry 0 is the item ChooseFirst chose, and the pick of the
    // final ChooseNextCounter is never recorded.
    p.shown.push_back(s.current_image());
    p.animated.push_back(!effect.empty());
    s.ChooseNextCounter(effect);
  }
  return p;
}

TEST(Scheduler, SequentialWithAndWithoutIntro) {
  EXPECT_EQ(Play(3, 0, false, 6).shown, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
  // With intro, item 0 is shown once and the cycle then runs over 1 and 2 only: 0, 1, 2, 1, 2, 1.
  EXPECT_EQ(Play(3, 0, true, 6).shown, (std::vector<int32_t>{0, 1, 2, 1, 2, 1}));
}

TEST(Scheduler, RandomWithTwoItemsAlternates) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const Played p = Play(2, 1, false, 40, seed);
    // With two items, never repeating means strict alternation.
    for (size_t i = 1; i < p.shown.size(); ++i) EXPECT_NE(p.shown[i], p.shown[i - 1]) << "seed " << seed;
  }
}

TEST(Scheduler, RandomWithIntroNeverReturnsToItZeroNorRepeats) {
  const Played p = Play(4, 1, true, 60);
  EXPECT_EQ(p.shown[0], 0);
  for (size_t i = 1; i < p.shown.size(); ++i) {
    EXPECT_NE(p.shown[i], 0);
    EXPECT_NE(p.shown[i], p.shown[i - 1]);
  }
}

TEST(Scheduler, MixedCyclesHoldEveryItemOnceAndNeverRepeatAcrossCycles) {
  for (uint32_t seed : {1u, 5u, 9u}) {
    const Played p = Play(4, 2, false, 40, seed);
    // 40 steps over 4 items make ten cycles. Each window of four must be a permutation of 0 to 3,
    // and a cycle's first item must differ from the previous cycle's last.
    for (size_t start = 0; start < p.shown.size(); start += 4) {
      std::vector<int32_t> cycle(p.shown.begin() + static_cast<ptrdiff_t>(start),
                                 p.shown.begin() + static_cast<ptrdiff_t>(start + 4));
      std::sort(cycle.begin(), cycle.end());
      EXPECT_EQ(cycle, (std::vector<int32_t>{0, 1, 2, 3})) << "seed " << seed << " cycle at " << start;
      if (start > 0) {
        EXPECT_NE(p.shown[start], p.shown[start - 1]) << "seed " << seed;
      }
    }
  }
}

TEST(Scheduler, MixedBagShrinksFromTheEnd) {
  Random random(3);
  Scheduler s(5, 2, false, random);
  std::string effect = "x";
  // No ChooseFirst here: this first step already leaves 4 of the 5 items in the bag, and the next
  // step shows the bag's last entry.
  s.ChooseNextCounter(effect);
  ASSERT_EQ(s.image_bag().size(), 4u);
  const int32_t next = s.image_bag().back();
  s.ChooseNextCounter(effect);
  EXPECT_EQ(s.current_image(), next);
  EXPECT_EQ(s.image_bag().size(), 3u);
}

TEST(Scheduler, OneItemClearsTheEffectsAtOnce) {
  const Played p = Play(1, 0, false, 3);
  EXPECT_EQ(p.shown, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(p.animated, (std::vector<bool>{false, false, false}));
}

TEST(Scheduler, TwoItemsWithIntroInEveryOrder) {
  for (int32_t order : {0, 1, 2}) {
    // After the intro only item 1 remains, so it repeats, and its effect is kept for its first
    // showing only.
    const Played p = Play(2, order, true, 5);
    EXPECT_EQ(p.shown, (std::vector<int32_t>{0, 1, 1, 1, 1})) << "order " << order;
    // 1 comes with an effect once; from then on without.
    EXPECT_EQ(p.animated, (std::vector<bool>{true, true, false, false, false})) << "order " << order;
  }
}

TEST(Scheduler, NoItemsLeavesMinusOneAndClearsTheEffects) {
  Random random(1);
  Scheduler s(0, 0, true, random);
  std::string effect = "abc";
  s.ChooseFirst(effect);
  EXPECT_EQ(s.current_image(), -1);
  EXPECT_TRUE(effect.empty());
}

TEST(Scheduler, ThreeOrMoreItemsKeepTheEffects) {
  for (int32_t order : {0, 1, 2}) {
    for (bool intro : {false, true}) {
      const Played p = Play(3, order, intro, 12);
      EXPECT_TRUE(std::all_of(p.animated.begin(), p.animated.end(), [](bool a) { return a; }));
    }
  }
}

TEST(Scheduler, UnknownOrdersPlayInSequence) {
  for (int32_t order : {-1, 3, 99}) {
    // With intro these behave as order 0 does: 0, 1, 2, then only 1 and 2.
    EXPECT_EQ(Play(3, order, true, 5).shown, (std::vector<int32_t>{0, 1, 2, 1, 2})) << "order " << order;
  }
}

TEST(Scheduler, SameSeedSameSequence) {
  EXPECT_EQ(Play(7, 1, false, 30, 42).shown, Play(7, 1, false, 30, 42).shown);
  EXPECT_EQ(Play(7, 2, true, 30, 42).shown, Play(7, 2, true, 30, 42).shown);
}

TEST(DisplayInterval, OwnTimeOverTheSetting) {
  std::vector<MediaItem> items(3);
  items[1].item_seconds = 12;
  items[2].item_seconds = -4;
  struct Case {
    int32_t seconds;
    int32_t shown;
    uint32_t ms;
  };
  // Item 1's own 12 s overrides the 5 s setting, but item 2's -4 does not. A setting of 0 or -3
  // gives 1 ms, and INT32_MAX seconds is capped at kMaxTimerInterval.
  const Case cases[] = {
      {5, 0, 5000},  {5, 1, 12000}, {5, 2, 5000},   // only a time above 0 counts
      {5, -1, 5000}, {5, 3, 5000},                  // no item shown yet, or out of the table
      {0, 0, 1},     {-3, 0, 1},                    // a hand-edited setting below 1 second
      {INT32_MAX, 0, kMaxTimerInterval},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayInterval(c.seconds, items, c.shown), c.ms) << c.seconds << " s, item " << c.shown;
  }
}

TEST(TimerStaysOn, OnlyWithSeveralItemsAndNothingPlaying) {
  // True only with at least two items and both flags false.
  EXPECT_TRUE(TimerStaysOn(2, false, false));
  EXPECT_FALSE(TimerStaysOn(1, false, false));
  EXPECT_FALSE(TimerStaysOn(0, false, false));
  EXPECT_FALSE(TimerStaysOn(5, true, false));
  EXPECT_FALSE(TimerStaysOn(5, false, true));
}

}  // namespace
}  // namespace lf
