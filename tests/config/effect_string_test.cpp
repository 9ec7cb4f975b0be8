/*
 * Tests the effect string: each character's code is a 1-based effect number, DecodeEffectString
 * turns it into one flag per effect and throws SettingsError for codes outside 1 to the count, and
 * EncodeEffectString writes the set codes in ascending order without repeats.
 */
#include "config/effect_string.h"

#include <gtest/gtest.h>

#include "config/settings.h"

namespace lf {
namespace {

TEST(EffectString, DecodesInAnyOrderAndEncodesAscending) {
  // Codes 115 and 1 set flags 114 and 0.
  const std::string stored{static_cast<char>(115), static_cast<char>(1)};
  const auto checks = DecodeEffectString(stored, 116);
  EXPECT_TRUE(checks[0]);
  EXPECT_TRUE(checks[114]);
  EXPECT_EQ(std::count(checks.begin(), checks.end(), true), 2);
  EXPECT_EQ(EncodeEffectString(checks), (std::string{static_cast<char>(1), static_cast<char>(115)}));
  // Repeats do not matter.
  EXPECT_EQ(EncodeEffectString(DecodeEffectString("\x05\x05\x03", 116)), "\x03\x05");
}

TEST(EffectString, AllAndNone) {
  std::string all;
  for (int code = 1; code <= 116; ++code) all += static_cast<char>(code);
  EXPECT_EQ(EncodeEffectString(std::vector<bool>(116, true)), all);
  EXPECT_EQ(DecodeEffectString(all, 116), std::vector<bool>(116, true));
  EXPECT_EQ(EncodeEffectString(std::vector<bool>(116, false)), "");
  EXPECT_EQ(DecodeEffectString("", 116), std::vector<bool>(116, false));
}

TEST(EffectString, CodesWithoutAnEffectFail) {
  // Code 0 and codes above 116 are refused.
  EXPECT_THROW(DecodeEffectString(std::string(1, '\0'), 116), SettingsError);
  EXPECT_THROW(DecodeEffectString("\x75", 116), SettingsError);  // 117
  EXPECT_THROW(DecodeEffectString("\x01\xFF", 116), SettingsError);
  EXPECT_NO_THROW(DecodeEffectString("\x74", 116));  // 116
}

}  // namespace
}  // namespace lf
