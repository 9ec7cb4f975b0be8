/*
 * Tests how the command line selects a screen-saver mode and how the preview's parent window
 * number is read.
 */
#include "host/mode.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

using Args = std::vector<std::string>;

TEST(ModeLetter, CommandLinesSelectTheirModes) {
  const struct {
    Args args;
    char letter;
    SaverMode mode;
  } cases[] = {
      {{}, 0, SaverMode::kConfiguration},
      {{"/c"}, 'C', SaverMode::kConfiguration},
      {{"-C"}, 'C', SaverMode::kConfiguration},
      {{"/c:4711"}, 'C', SaverMode::kConfiguration},
      {{"/x"}, 'X', SaverMode::kConfiguration},
      {{"s"}, 0, SaverMode::kConfiguration},
      {{""}, 0, SaverMode::kConfiguration},
      {{"/S"}, 'S', SaverMode::kSaver},
      {{"-s"}, 'S', SaverMode::kSaver},
      {{"/screensaver"}, 'S', SaverMode::kSaver},
      {{"xs"}, 'S', SaverMode::kSaver},
      {{"/p", "123"}, 'P', SaverMode::kPreview},
      {{"/a", "99"}, 'A', SaverMode::kPasswordChange},
  };
  for (const auto& c : cases) {
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(ModeLetter(c.args), c.letter) << shown;
    // No letter, and every letter other than S, P and A, leads to configuration mode; "xs" and
    // "/screensaver" both give S, and a lone "s" gives none.
    EXPECT_EQ(ModeForLetter(ModeLetter(c.args)), c.mode) << shown;
  }
}

TEST(PreviewParent, OnlyAValidHandleParentsTheWindow) {
  // Any number that fits a signed 32-bit value is taken, negative ones included, except -1 and 0.
  // Trailing text, an empty value and 4294967296 give no parent.
  EXPECT_EQ(PreviewParent({"/p", "123"}), 123);
  EXPECT_EQ(PreviewParent({"/p", "-5"}), -5);
  EXPECT_EQ(PreviewParent({"/p", "2147483647"}), 2147483647);
  for (const Args& args : {Args{"/p"}, Args{"/p", "abc"}, Args{"/p", "-1"}, Args{"/p", "0"}, Args{"/p", ""},
                           Args{"/p", "12x"}, Args{"/p", "4294967296"}}) {
    EXPECT_EQ(PreviewParent(args), std::nullopt) << (args.size() > 1 ? args[1] : "(none)");
  }
}

}  // namespace
}  // namespace lf
