/*
 * Checks that Random repeats its sequence for the same seed, keeps Next(n) within 0..n-1 with
 * every value drawn, and returns 0 when n is zero or negative.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace lf {
namespace {

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next(1000), b.Next(1000));
}

TEST(Random, StaysInRangeAndCoversIt) {
  Random r(7);
  std::vector<int> seen(6, 0);
  for (int i = 0; i < 6000; ++i) {
    const int v = r.Next(6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    seen[static_cast<size_t>(v)]++;
  }
  for (int count : seen) EXPECT_GT(count, 800);
  EXPECT_EQ(r.Next(0), 0);
  EXPECT_EQ(r.Next(-5), 0);
}

}  // namespace
}  // namespace lf
