#include "media/track_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lf {
namespace {

// The tracks a playlist plays from its start: the first one, then one per
// completed track, until none is left or `limit` tracks have played.
std::vector<int32_t> Played(TrackOrder& order, bool shuffle, size_t limit) {
  std::vector<int32_t> played;
  // Shuffled, the start picks the first track as a completion would.
  if (shuffle ? order.Advance() : order.IsValidTrack(order.current())) played.push_back(order.current());
  while (played.size() < limit && order.Advance()) played.push_back(order.current());
  return played;
}

bool IsPermutation(std::vector<int32_t> v, int32_t n) {
  std::sort(v.begin(), v.end());
  for (int32_t i = 0; i < n; ++i)
    if (v.size() != static_cast<size_t>(n) || v[static_cast<size_t>(i)] != i) return false;
  return true;
}

TEST(TrackOrder, TheFourOrders) {
  struct Case {
    bool shuffle, loop;
    size_t expected_count;  // tracks played out of a limit of 12
  };
  for (const Case c : {Case{false, false, 3}, Case{false, true, 12}, Case{true, false, 3}, Case{true, true, 12}}) {
    Random random(7);
    TrackOrder order(3, c.shuffle, c.loop, random);
    const std::vector<int32_t> played = Played(order, c.shuffle, 12);
    SCOPED_TRACE(testing::Message() << "shuffle " << c.shuffle << " loop " << c.loop);
    ASSERT_EQ(played.size(), c.expected_count);
    // Every cycle of three plays each track once.
    for (size_t k = 0; k + 3 <= played.size(); k += 3) {
      const std::vector<int32_t> cycle(played.begin() + static_cast<ptrdiff_t>(k),
                                       played.begin() + static_cast<ptrdiff_t>(k + 3));
      EXPECT_TRUE(IsPermutation(cycle, 3));
      if (!c.shuffle) {
        EXPECT_EQ(cycle, (std::vector<int32_t>{0, 1, 2}));
      }
    }
    // Once over, it stays over.
    if (!c.loop) {
      EXPECT_FALSE(order.Advance());
      EXPECT_FALSE(order.IsValidTrack(order.current()));
    }
  }
}

TEST(TrackOrder, OneTrackWithLoopPlaysForEver) {
  Random random(1);
  TrackOrder order(1, false, true, random);
  EXPECT_EQ(Played(order, false, 5), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST(TrackOrder, ShuffledWithoutLoopPlaysEachTrackOnceThenMinusOne) {
  Random random(3);
  TrackOrder order(3, true, false, random);
  const std::vector<int32_t> played = Played(order, true, 10);
  EXPECT_TRUE(IsPermutation(played, 3));
  EXPECT_TRUE(order.shuffle_exhausted());
  EXPECT_EQ(order.current(), -1);
  EXPECT_FALSE(order.Advance());
  EXPECT_EQ(order.current(), -1);
  EXPECT_TRUE(order.shuffle_bag().empty()) << "no new cycle is built";
}

TEST(TrackOrder, ShuffledWithLoopDrawsANewPermutationEachCycle) {
  // Over several seeds, cycles are permutations and not all the same order.
  bool some_cycles_differ = false;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Random random(seed);
    TrackOrder order(4, true, true, random);
    const std::vector<int32_t> played = Played(order, true, 4 * 6);
    ASSERT_EQ(played.size(), 24u);
    for (size_t k = 0; k < played.size(); k += 4) {
      const std::vector<int32_t> cycle(played.begin() + static_cast<ptrdiff_t>(k),
                                       played.begin() + static_cast<ptrdiff_t>(k + 4));
      EXPECT_TRUE(IsPermutation(cycle, 4)) << "seed " << seed;
      some_cycles_differ |= !std::equal(cycle.begin(), cycle.end(), played.begin());
    }
    EXPECT_FALSE(order.shuffle_exhausted());
  }
  EXPECT_TRUE(some_cycles_differ);
}

TEST(TrackOrder, TheSameSeedPlaysTheSameOrder) {
  Random a(11), b(11);
  TrackOrder first(5, true, true, a), second(5, true, true, b);
  EXPECT_EQ(Played(first, true, 15), Played(second, true, 15));
}

TEST(TrackOrder, AnEmptyPlaylistPlaysNothing) {
  for (const bool shuffle : {false, true}) {
    Random random(1);
    TrackOrder order(0, shuffle, true, random);
    EXPECT_TRUE(Played(order, shuffle, 3).empty());
  }
}

}  // namespace
}  // namespace lf
