/*
 * Tests that HeldKeys counts a release only for a code first seen pressed, only once, and not for
 * the out-of-range code kCodes.
 */
#include "host/held_keys.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(HeldKeys, OnlyTheReleaseOfAKeyPressedDuringTheRunCounts) {
  HeldKeys keys;
  EXPECT_FALSE(keys.Released(36)) << "held when the run began";
  keys.Pressed(38);
  EXPECT_FALSE(keys.Released(36));
  EXPECT_TRUE(keys.Released(38));
  EXPECT_FALSE(keys.Released(38)) << "released once";
  keys.Pressed(HeldKeys::kCodes);
  EXPECT_FALSE(keys.Released(HeldKeys::kCodes));
}

}  // namespace
}  // namespace lf
