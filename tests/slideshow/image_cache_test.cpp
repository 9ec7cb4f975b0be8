/*
 * Exercises ImageCache, which keeps shared prepared pictures under a byte budget and, when a new
 * picture would exceed it, evicts the one inserted or found least recently. Sizes count four bytes
 * per pixel, so a 5 × 5 Square costs 100 bytes. The tests follow the running total through
 * bytes(), evictions() and peak_bytes().
 */
#include "slideshow/image_cache.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/random.h"

namespace lf {
namespace {

// A prepared picture of side × side pixels (4 bytes each).
std::shared_ptr<const PreparedPicture> Square(int32_t side, Color32 color = 0xFF102030) {
  auto p = std::make_shared<PreparedPicture>();
  p->picture.width = p->picture.height = side;
  p->picture.pixels.SetSize(side, side);
  p->picture.pixels.Fill(color);
  return p;
}

TEST(ImageCache, EvictsTheLeastRecentlyShown) {
  ImageCache cache(3 * 100);  // three 5 × 5 pictures
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(cache.Insert(i, Square(5)));
  ASSERT_NE(cache.Find(0), nullptr);  // 0 shown again: 1 is now the oldest
  // A fourth 100-byte picture would need 400 bytes against a budget of 300, so exactly one picture
  // is evicted: picture 1, the oldest.
  ASSERT_TRUE(cache.Insert(3, Square(5)));
  EXPECT_TRUE(cache.Contains(0));
  EXPECT_FALSE(cache.Contains(1));
  EXPECT_TRUE(cache.Contains(2));
  EXPECT_TRUE(cache.Contains(3));
  EXPECT_EQ(cache.evictions(), 1u);
  EXPECT_EQ(cache.bytes(), 300);
}

TEST(ImageCache, NeverHoldsMoreThanItsBudget) {
  const int64_t budget = 10000;
  ImageCache cache(budget);
  Random random(11);
  for (int i = 0; i < 500; ++i) {
    // Forty indexes over 500 steps make replacements and repeated finds common, and seed 11 keeps
    // the run repeatable.
    const int32_t index = random.Next(40);
    if (random.Next(3) == 0) {
      cache.Find(index);
    } else {
      cache.Insert(index, Square(1 + random.Next(60)));  // up to 14400 bytes: some too large
    }
    ASSERT_LE(cache.bytes(), budget);
  }
  EXPECT_LE(cache.peak_bytes(), budget);
  EXPECT_GT(cache.evictions(), 0u);
}

TEST(ImageCache, APictureLargerThanTheBudgetIsNotKept) {
  ImageCache cache(1000);
  ASSERT_TRUE(cache.Insert(0, Square(10)));
  EXPECT_FALSE(cache.Insert(1, Square(16)));  // 1024 bytes
  EXPECT_FALSE(cache.Contains(1));
  EXPECT_TRUE(cache.Contains(0));
  // Picture 0 alone costs 10 × 10 × 4 = 400 bytes; the refused insert added nothing.
  EXPECT_EQ(cache.bytes(), 400);
}

TEST(ImageCache, ReplacingAnItemCountsItsNewSize) {
  ImageCache cache(10000);
  cache.Insert(4, Square(10));
  cache.Insert(4, Square(20));
  EXPECT_EQ(cache.size(), 1u);
  // Replacing index 4 exchanges 400 bytes for 20 × 20 × 4 = 1600 bytes; the two sizes are not
  // added together.
  EXPECT_EQ(cache.bytes(), 1600);
  cache.Erase(4);
  EXPECT_EQ(cache.bytes(), 0);
  EXPECT_EQ(cache.Find(4), nullptr);
}

TEST(ImageCache, APictureInUseOutlivesItsEviction) {
  ImageCache cache(100);
  cache.Insert(0, Square(5, 0xFFABCDEF));
  // The cache hands out shared pointers, so eviction drops only the cache's reference while this
  // copy keeps the pixels alive.
  const auto held = cache.Find(0);
  cache.Insert(1, Square(5));
  EXPECT_FALSE(cache.Contains(0));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->picture.pixels.GetPixel(4, 4), 0xFFABCDEFu);
}

}  // namespace
}  // namespace lf
