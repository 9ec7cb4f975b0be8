/*
 * Checks the transition effect catalogue against a fixed list of names. Each entry's number is its
 * 1-based position, EffectByNumber(n) is the same entry as catalogue[n-1], and unbroken ranges of
 * numbers map to one drawing routine each, with variants numbered within the range. Numbers
 * outside 1 to 116 are rejected. RandomEffect picks one character of an effect string with equal
 * odds, reads it as an unsigned effect number, and gives 0 for an empty string.
 */
#include "trans/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/random.h"

namespace lf {
namespace {

// The names in list order. Stored Effect strings hold positions in this
// list, so it never changes.
constexpr std::string_view kNames[] = {
    "Slide From Up Left",
    "Slide From Up Right",
    "Slide From Bottom Right",
    "Slide From Bottom Left",
    "Slide From Left",
    "Slide From Right",
    "Slide From Bottom",
    "Slide From Up",
    "Door Close",
    "Door Open",
    "Close From Corners",
    "Iris Close",
    "Sliding Jaws Vertical",
    "Falling Columns",
    "Sliding Jaws Horizontal",
    "Sliding Columns",
    "Vertical Two Part Slide",
    "Horizontal Two Part Slide",
    "Sliding Columns From Sides",
    "Sliding Columns From Up & Bottom",
    "Blinds Slide Right",
    "Blinds Slide Left",
    "Unfold From Left",
    "Unfold From Right",
    "Unfold From Up",
    "Unfold From Bottom",
    "Unfold From Up Left",
    "Unfold From Up Right",
    "Unfold From Bottom Right",
    "Unfold From Bottom Left",
    "Unfold From Both Sides",
    "Unfold From Middle To Sides",
    "Unfold From All Corners",
    "Unfolding Iris",
    "Unfolding Vertical Jaws",
    "Unfolding Falling Columns",
    "Unfolding Horizontal Jaws",
    "Unfolding Horizontal Columns",
    "Vertical Two Part Unfold",
    "Horizontal Two Part Unfold",
    "Unfolding Columns Horizontally",
    "Unfolding Columns Vertically",
    "Vertical Lines From Sides",
    "Horizontal Lines From Up & Bottom",
    "Vertical Lines From Left & Back",
    "Horizontal Lines From Up & Back",
    "Horizontal Lines From Left",
    "Horizontal Lines From Right",
    "Horizontal Lines From Left & Back",
    "Horizontal Lines From Right & Back",
    "Horizontal Lines From Both Sides",
    "Vertical Lines From Up",
    "Vertical Lines From Bottom",
    "Vertical Lines From Up & Back",
    "Vertical Lines From Bottom & Back",
    "Vertical Lines From Up & Bottom",
    "Cross Lines From Bottom Left",
    "Cross Lines From Up Left",
    "Cross Lines From Bottom Right",
    "Cross Lines From Up Right",
    "Sweep From Left",
    "Sweep From Up",
    "Download From Left",
    "Download From Up",
    "Line Drop From Right",
    "Line Drop From Left",
    "Line Drop From Bottom",
    "Line Drop From Up",
    "Box Out",
    "Box In",
    "Ellipse Out",
    "Ellipse In",
    "Ellipse From Left",
    "Ellipse From Right",
    "Ellipse From Up",
    "Ellipse From Bottom",
    "Diagonal Unfold From Up Left",
    "Diagonal Unfold From Up Right",
    "Diagonal Unfold From Bottom Right",
    "Diagonal Unfold From Bottom Left",
    "Propeller Clockwise",
    "Propeller Counter-Clockwise",
    "Clock",
    "Clock Counter-Clockwise",
    "Chaos Star",
    "Window Washer",
    "Triangles",
    "Quarter Clock To Bottom Right",
    "Quarter Clock To Up Left",
    "Quarter Clock To Up Left",
    "Quarter Clock To Bottom Left",
    "Diamond In",
    "Diamond Out",
    "Diagonal Unfold From Corners 1",
    "Diagonal Unfold From Corners 2",
    "Random Horizontal Lines",
    "Random Vertical Lines",
    "Random Rectangles",
    "Random Ellipses",
    "Random Large Ellipses",
    "Sweep From Inside Out",
    "Sweep From Outside In",
    "Zoom In",
    "Zoom From Up Left",
    "Zoom From Up Right",
    "Zoom From Bottom Left",
    "Zoom From Bottom Right",
    "Zoom From Left",
    "Zoom From Up",
    "Zoom From Right",
    "Zoom From Bottom",
    "Zoom Door Close Horizontal",
    "Zoom Door Close Vertical",
    "Quattro Zoom In",
    "Crossfade",
    "Fade To Black",
};

TEST(Catalogue, NamesInTheirFixedOrder) {
  const auto catalogue = EffectCatalogue();
  ASSERT_EQ(catalogue.size(), std::size(kNames));
  for (size_t i = 0; i < catalogue.size(); ++i) {
    EXPECT_EQ(catalogue[i].number, static_cast<int32_t>(i + 1));
    EXPECT_EQ(catalogue[i].name, kNames[i]) << i + 1;
    // Comparing addresses shows that EffectByNumber refers to the catalogue's own entry rather
    // than to a copy.
    EXPECT_EQ(&EffectByNumber(static_cast<int32_t>(i + 1)), &catalogue[i]);
  }
  // Two different effects share one name; every other name is unique.
  EXPECT_EQ(EffectByNumber(89).name, EffectByNumber(90).name);
  // Effects 89 and 90 are told apart only by variant, so the set of names is exactly one smaller
  // than the catalogue.
  EXPECT_NE(EffectByNumber(89).variant, EffectByNumber(90).variant);
  std::set<std::string_view> names;
  for (const auto& e : catalogue) names.insert(e.name);
  EXPECT_EQ(names.size(), catalogue.size() - 1);
}

// Each range of numbers goes to one routine, whose variant counts from 1
// within the range (the two boxes take none).
TEST(Catalogue, DispatchRanges) {
  const struct {
    int32_t first, last;
    std::string_view routine;
    EffectRoutine fn;
  } ranges[] = {
      {1, 22, "DoSlide", DoSlide},        {23, 64, "DoFold", DoFold},
      {65, 68, "DoLineDrop", DoLineDrop}, {69, 69, "DoBoxOut", DoBoxOut},
      {70, 70, "DoBoxIn", DoBoxIn},       {71, 76, "DoEllipse", DoEllipse},
      {77, 95, "DoPolygon", DoPolygon},   {96, 100, "DoRandom", DoRandom},
      {101, 102, "DoSpiral", DoSpiral},   {103, 114, "DoZoom", DoZoom},
      {115, 116, "DoFade", DoFade},
  };
  int32_t next = 1;
  for (const auto& r : ranges) {
    // Each range must begin right after the one before it, so the ranges leave no gap and no
    // overlap.
    ASSERT_EQ(r.first, next);
    for (int32_t n = r.first; n <= r.last; ++n) {
      const EffectEntry& e = EffectByNumber(n);
      EXPECT_EQ(e.routine_name, r.routine) << n;
      EXPECT_EQ(e.routine, r.fn) << n;
      // A range of one number (69 or 70) has variant 0. In the others the variant counts from 1,
      // so 71 is DoEllipse variant 1 and 76 is variant 6.
      const bool boxes = r.first == r.last;
      EXPECT_EQ(e.variant, boxes ? 0 : n - r.first + 1) << n;
    }
    next = r.last + 1;
  }
  // The last range must end at kEffectCount.
  EXPECT_EQ(next, kEffectCount + 1);
}

TEST(Catalogue, OnlyNumbersOneTo116AreEffects) {
  // Zero, negative numbers and numbers past the last effect fail IsEffectNumber, and
  // EffectByNumber throws out_of_range for them.
  for (int32_t n : {0, -1, 117, 255}) {
    EXPECT_FALSE(IsEffectNumber(n));
    EXPECT_THROW(EffectByNumber(n), std::out_of_range) << n;
  }
}

TEST(RandomEffect, EmptyStringMeansNoAnimation) {
  // Fixed seeds make every draw in these tests repeatable.
  Random random(5);
  EXPECT_EQ(RandomEffect("", random), 0);
}

TEST(RandomEffect, EachCharacterIsEquallyLikely) {
  Random random(11);
  // Each character is an effect number: 5 appears twice and 9 once, so 5 is expected in 2/3 of
  // 30000 draws. The standard deviation is sqrt(30000 × 2/3 × 1/3) ≈ 82, so the margin of 1000 is
  // about 12 of them.
  const std::string effects = "\x05\x05\x09";
  std::map<int32_t, int> seen;
  constexpr int kDraws = 30000;
  for (int i = 0; i < kDraws; ++i) seen[RandomEffect(effects, random)]++;
  ASSERT_EQ(seen.size(), 2u);
  // Expected 20000 and 10000; the margin is many standard deviations wide.
  EXPECT_NEAR(seen[5], 20000, 1000);
  EXPECT_NEAR(seen[9], 10000, 1000);
}

TEST(RandomEffect, CharacterCodesAreUnsigned) {
  Random random(2);
  // The byte 0xC8 must read as 200, not as a negative signed char. The zero byte needs an explicit
  // length of 1, because as a C string it would be empty.
  EXPECT_EQ(RandomEffect("\xC8", random), 200);
  EXPECT_EQ(RandomEffect(std::string_view("\0", 1), random), 0);
}

}  // namespace
}  // namespace lf
