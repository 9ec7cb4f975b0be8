#include "trans/fold_windows.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "trans/geometry.h"
#include "trans/up_to.h"
#include "trans/window_rules.h"

// Table rows name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lf {

namespace {

// --- Lengths these effects alone use (L side, n step count, k band) --------

int64_t SideAndHalf(const Along& a) { return int64_t{a.side} + a.side / 2; }
int64_t SideLessOne(const Along& a) { return int64_t{a.side} - 1; }
int64_t SideAndOne(const Along& a) { return int64_t{a.side} + 1; }
int64_t SideAndStrip(const Along& a) { return a.side + Strip(a); }
// ceil(L / 2), where Half rounds down.
int64_t HalfUp(const Along& a) { return CeilToInt(a.l() * 0.5); }
int64_t StripAndOne(const Along& a) { return CeilToInt(a.l() / a.n() + 1); }
int64_t HalfStripAndOne(const Along& a) { return CeilToInt(a.l() / a.n() / 2 + 1); }
int64_t QuarterStrip(const Along& a) { return CeilToInt(a.l() / a.n() / 4); }
// round(L (k - 1) / 10): band k of ten, its start rounded.
int64_t RoundedBandStart(const Along& a) { return RoundHalfEven(a.l() * (a.band - 1) / 10); }
// round(-L (k - 1) / 2): half a side back for each band before.
int64_t HalfSideBackPerBand(const Along& a) { return RoundHalfEven(-0.5 * a.l() * (a.band - 1)); }
// round(0.75 L (k - 1) - L (k - 1)): a quarter side back for each band before.
int64_t QuarterBackPerBand(const Along& a) {
  return RoundHalfEven(0.75 * a.l() * (a.band - 1) - a.l() * (a.band - 1));
}
int64_t SidesBackPerBand(const Along& a) { return -int64_t{a.band - 1} * a.side; }  // -(k - 1) L
int64_t SidesOnPerBand(const Along& a) { return int64_t{a.band} * a.side; }         // k L
// Line k of the 32-line wipes.
int64_t LineWidth(const Along& a) { return CeilToInt(a.l() / 32); }
int64_t Line(const Along& a) { return int64_t{a.band - 1} * LineWidth(a); }
// Pass k of the downloads: a picture further back and a quarter strip further on.
int64_t DownloadStart(const Along& a) {
  return int64_t{a.band - 1} * QuarterStrip(a) - int64_t{a.band - 1} * a.side;
}

// --- Step counts ------------------------------------------------------------

int64_t StepsAndTwo(int32_t n, int32_t) { return int64_t{n} + 2; }
int64_t TwiceSteps(int32_t n, int32_t) { return 2 * int64_t{n}; }
int64_t TwiceStepsAndOne(int32_t n, int32_t) { return 2 * int64_t{n} + 1; }
int64_t StepsPerBand(int32_t n, int32_t k) { return int64_t{n} * k; }
int64_t StepsPerBandAndOne(int32_t n, int32_t k) { return int64_t{n} * k + 1; }
// (k - 1) half counts longer for each band before.
int64_t HalfStaggered(int32_t n, int32_t k) { return int64_t{k - 1} * (n / 2) + n; }
// round(0.15 n (k - 1) + n).
int64_t Stretched(int32_t n, int32_t k) {
  const double s = n;
  return RoundHalfEven(0.15 * s * (k - 1) + s);
}

// --- The effect's step count n, from W x H and S ---------------------------

using CountRule = int32_t (*)(int32_t w, int32_t h, int32_t s);

// At least 1, so that a tiny picture or step count never divides by zero.
int32_t AtLeastOne(int32_t n) { return std::max(n, 1); }

int32_t GivenSteps(int32_t, int32_t, int32_t s) { return s; }
int32_t HalfWidthSteps(int32_t w, int32_t, int32_t s) { return AtLeastOne(std::min(s, w / 2)); }
int32_t HalfHeightSteps(int32_t, int32_t h, int32_t s) { return AtLeastOne(std::min(s, h / 2)); }
int32_t SweepSteps(int32_t, int32_t, int32_t s) { return std::max(4, s / 3); }
int32_t DownloadSteps(int32_t, int32_t h, int32_t s) { return AtLeastOne(std::min(s / 4, h / 4)); }

// --- Tracks used by several effects ------------------------------------------

constexpr Track kWipeOn{Zero, Strip, kOn};           // a step wide, from the start side
constexpr Track kWipeBack{Side, Neg<Strip>, kBack};  // from the far side
constexpr Track kHalfStripOn{Zero, HalfStrip, kOn};  // half a step wide, a step a frame
constexpr Track kHalfStripBack{Side, Neg<HalfStrip>, kBack};
// The second passes of the line wipes, from a picture beyond either side.
constexpr Track kReturnBack{TwoSides, Neg<HalfStripAndOne>, kBack};
constexpr Track kReturnOn{Neg<SideAndOne>, HalfStripAndOne, kOn};
constexpr Track kTenthBand{RoundedBandStart, Tenth};
constexpr Track kLine{Line, LineWidth};

// A pass of the 32-line wipes and its step count.
struct Pass {
  Track track;
  StepRule steps;
};
constexpr Pass kFromStart{kWipeOn, Steps};
constexpr Pass kPictureBefore{{Neg<Side>, Strip, kOn}, TwiceSteps};
constexpr Pass kFromEnd{kWipeBack, StepsAndOne};
constexpr Pass kPictureAfter{{TwoSides, Neg<Strip>, kBack}, TwiceStepsAndOne};

constexpr WindowRule RowLine(Pass p) { return {.x = p.track, .y = kLine, .steps = p.steps}; }
constexpr WindowRule ColumnLine(Pass p) { return {.x = kLine, .y = p.track, .steps = p.steps}; }

// One effect: its step count n and its windows, band by band in each set,
// in presenting order.
struct FoldEffect {
  int32_t effect;  // its number in the catalogue
  CountRule count = GivenSteps;
  UpTo<Banded<WindowRule>, 4> windows;
};

constexpr FoldEffect kFoldEffects[] = {
    // "Unfold From Left", "... Right", "... Up", "... Bottom"
    {.effect = 23, .windows = {{.each = {.x = kWipeOn, .steps = Steps}}}},
    {.effect = 24, .windows = {{.each = {.x = kWipeBack, .steps = StepsAndOne}}}},
    {.effect = 25, .windows = {{.each = {.y = kWipeOn, .steps = Steps}}}},
    {.effect = 26, .windows = {{.each = {.y = kWipeBack, .steps = StepsAndOne}}}},
    // "Unfold From Up Left" ... "Bottom Left": a full-height strip and a
    // full-width strip, both moving away from the corner
    {.effect = 27,
     .windows = {{.each = {.x = kWipeOn, .y = {Neg<Side>, Side, kOn}, .steps = Steps}},
                 {.each = {.x = {Neg<Side>, SideAndStrip, kOn}, .y = kWipeOn, .steps = Steps}}}},
    {.effect = 28,
     .windows = {{.each = {.x = kWipeBack, .y = {Neg<Side>, Side, kOn}, .steps = StepsAndOne}},
                 {.each = {.x = {TwoSides, Neg<SideAndStrip>, kBack},
                           .y = kWipeOn,
                           .steps = StepsAndOne}}}},
    {.effect = 29,
     .windows =
         {{.each = {.x = kWipeBack, .y = {TwoSides, Neg<Side>, kBack}, .steps = StepsAndOne}},
          {.each = {.x = {TwoSides, Neg<SideAndStrip>, kBack},
                    .y = kWipeBack,
                    .steps = StepsAndOne}}}},
    {.effect = 30,
     .windows =
         {{.each = {.x = kWipeOn, .y = {TwoSides, Neg<Side>, kBack}, .steps = StepsAndOne}},
          {.each = {.x = {Neg<Side>, SideAndStrip, kOn}, .y = kWipeBack, .steps = StepsAndOne}}}},
    // "Unfold From Both Sides", "Unfold From Middle To Sides"
    {.effect = 31,
     .windows = {{.each = {.x = {Zero, HalfStrip, kHalfOn}, .steps = Steps}},
                 {.each = {.x = {Side, Neg<HalfStrip>, kHalfBack}, .steps = StepsAndOne}}}},
    {.effect = 32,
     .windows = {{.each = {.x = {Half, HalfStrip, kHalfOn}, .steps = Steps}},
                 {.each = {.x = {Half, Neg<HalfStrip>, kHalfBack}, .steps = StepsAndOne}}}},
    // "Unfold From All Corners": quarters moving in from outside each corner
    {.effect = 33,
     .windows = {{.each = {.x = {Neg<Half>, Half, kHalfOn},
                           .y = {Neg<Half>, Half, kHalfOn},
                           .steps = StepsAndOne}},
                 {.each = {.x = {SideAndHalf, Neg<Half>, kHalfBack},
                           .y = {SideAndHalf, Neg<Half>, kHalfBack},
                           .steps = StepsAndOne}},
                 {.each = {.x = {SideAndHalf, Neg<Half>, kHalfBack},
                           .y = {Neg<Half>, Half, kHalfOn},
                           .steps = StepsAndTwo}},
                 {.each = {.x = {Neg<Half>, Half, kHalfOn},
                           .y = {SideAndHalf, Neg<Half>, kHalfBack},
                           .steps = StepsAndTwo}}}},
    // "Unfolding Iris": a strip from each side, each over one half; the
    // strips from the right and the bottom trail their edges
    {.effect = 34,
     .windows =
         {{.each = {.x = {Zero, HalfStrip, kHalfOn}, .y = {Zero, HalfUp}, .steps = StepsAndOne}},
          {.each = {.x = {Half, HalfUp}, .y = {Zero, HalfStrip, kHalfOn}, .steps = StepsAndOne}},
          {.each = {.x = {Side, HalfStrip, kHalfBack}, .y = {Half, HalfUp}, .steps = StepsAndOne}},
          {.each = {.x = {Zero, HalfUp},
                    .y = {Side, HalfStrip, kHalfBack},
                    .steps = StepsAndOne}}}},
    // "Unfolding Vertical Jaws": ten columns, odd ones from the top, even
    // ones from the bottom
    {.effect = 35,
     .windows = {{.bands = 10,
                  .each = {.x = kTenthBand, .y = kWipeOn, .steps = Steps},
                  .even = {.x = kTenthBand, .y = kWipeBack, .steps = StepsAndOne}}}},
    // "Unfolding Falling Columns": ten columns, each half a picture higher
    {.effect = 36,
     .windows = {{.bands = 10,
                  .each = {.x = kTenthBand,
                           .y = {HalfSideBackPerBand, Strip, kOn},
                           .steps = HalfStaggered}}}},
    // "Unfolding Horizontal Jaws": ten rows from the left and the right
    {.effect = 37,
     .windows = {{.bands = 10,
                  .each = {.x = kWipeOn, .y = kTenthBand, .steps = Steps},
                  .even = {.x = kWipeBack, .y = kTenthBand, .steps = StepsAndOne}}}},
    // "Unfolding Horizontal Columns": ten rows, each half a picture further left
    {.effect = 38,
     .windows = {{.bands = 10,
                  .each = {.x = {HalfSideBackPerBand, Strip, kOn},
                           .y = kTenthBand,
                           .steps = HalfStaggered}}}},
    // "Vertical Two Part Unfold", "Horizontal Two Part Unfold"
    {.effect = 39,
     .windows = {{.each = {.x = {Zero, Half}, .y = kWipeOn, .steps = Steps}},
                 {.each = {.x = {Half, Side}, .y = kWipeBack, .steps = StepsAndOne}}}},
    {.effect = 40,
     .windows = {{.each = {.x = kWipeOn, .y = {Zero, Half}, .steps = Steps}},
                 {.each = {.x = kWipeBack, .y = {Half, Side}, .steps = StepsAndOne}}}},
    // "Unfolding Columns Horizontally": ten bands wiped from both sides,
    // staggered; the bands from the right are one row lower
    {.effect = 41,
     .windows = {{.bands = 10,
                  .each = {.x = {QuarterBackPerBand, StripAndOne, kOn},
                           .y = {BandStart, Tenth},
                           .steps = Stretched}},
                 {.bands = 10,
                  .each = {.x = {SideAndQuarterOnPerBand, Neg<StripAndOne>, kBack},
                           .y = {BandEndFromFar, Tenth},
                           .steps = Stretched}}}},
    // "Unfolding Columns Vertically": the same with columns from the top and
    // the bottom
    {.effect = 42,
     .windows = {{.bands = 10,
                  .each = {.x = {BandStart, Tenth},
                           .y = {QuarterBackPerBand, StripAndOne, kOn},
                           .steps = Stretched}},
                 {.bands = 10,
                  .each = {.x = {BandEndFromFar, Tenth},
                           .y = {SideAndQuarterOnPerBand, Neg<Strip>, kBack},
                           .steps = Stretched}}}},
    // "Vertical Lines From Sides", "Horizontal Lines From Up & Bottom": strips
    // half a step wide moving a whole step a frame
    {.effect = 43,
     .count = HalfWidthSteps,
     .windows = {{.each = {.x = kHalfStripOn, .steps = Steps}},
                 {.each = {.x = kHalfStripBack, .steps = Steps}}}},
    {.effect = 44,
     .count = HalfHeightSteps,
     .windows = {{.each = {.y = kHalfStripOn, .steps = Steps}},
                 {.each = {.y = kHalfStripBack, .steps = Steps}}}},
    // "... & Back": the second strip returns from a picture past the far side
    {.effect = 45,
     .count = HalfWidthSteps,
     .windows = {{.each = {.x = kHalfStripOn, .steps = Steps}},
                 {.each = {.x = kReturnBack, .steps = TwiceSteps}}}},
    {.effect = 46,
     .count = HalfHeightSteps,
     .windows = {{.each = {.y = kHalfStripOn, .steps = Steps}},
                 {.each = {.y = kReturnBack, .steps = TwiceSteps}}}},
    // Horizontal lines (47-51) and vertical lines (52-56): 32 lines, odd and
    // even ones in different passes
    {.effect = 47,
     .windows = {{.bands = 32, .each = RowLine(kFromStart), .even = RowLine(kPictureBefore)}}},
    {.effect = 48,
     .windows = {{.bands = 32, .each = RowLine(kFromEnd), .even = RowLine(kPictureAfter)}}},
    {.effect = 49,
     .windows = {{.bands = 32, .each = RowLine(kFromStart), .even = RowLine(kPictureAfter)}}},
    {.effect = 50,
     .windows = {{.bands = 32, .each = RowLine(kFromEnd), .even = RowLine(kPictureBefore)}}},
    {.effect = 51,
     .windows = {{.bands = 32, .each = RowLine(kFromStart), .even = RowLine(kFromEnd)}}},
    {.effect = 52,
     .windows = {{.bands = 32,
                  .each = ColumnLine(kFromStart),
                  .even = ColumnLine(kPictureBefore)}}},
    {.effect = 53,
     .windows = {{.bands = 32, .each = ColumnLine(kFromEnd), .even = ColumnLine(kPictureAfter)}}},
    {.effect = 54,
     .windows = {{.bands = 32, .each = ColumnLine(kFromStart), .even = ColumnLine(kPictureAfter)}}},
    {.effect = 55,
     .windows = {{.bands = 32, .each = ColumnLine(kFromEnd), .even = ColumnLine(kPictureBefore)}}},
    {.effect = 56,
     .windows = {{.bands = 32, .each = ColumnLine(kFromStart), .even = ColumnLine(kFromEnd)}}},
    // Cross lines: a vertical and a horizontal first pass, then second passes
    // from beyond the opposite sides; the vertical lines share the height's
    // count. The first passes from the right and the bottom start on the
    // last column or row.
    {.effect = 57,  // "Cross Lines From Bottom Left"
     .count = HalfHeightSteps,
     .windows = {{.each = {.x = kHalfStripOn, .steps = Steps}},
                 {.each = {.y = {SideLessOne, Neg<HalfStrip>, kBack}, .steps = Steps}},
                 {.each = {.y = kReturnOn, .steps = TwiceSteps}},
                 {.each = {.x = kReturnBack, .steps = TwiceSteps}}}},
    {.effect = 58,  // "Cross Lines From Up Left"
     .count = HalfHeightSteps,
     .windows = {{.each = {.x = kHalfStripOn, .steps = Steps}},
                 {.each = {.y = kHalfStripOn, .steps = Steps}},
                 {.each = {.y = kReturnBack, .steps = TwiceSteps}},
                 {.each = {.x = kReturnBack, .steps = TwiceSteps}}}},
    {.effect = 59,  // "Cross Lines From Bottom Right"
     .count = HalfHeightSteps,
     .windows = {{.each = {.x = {SideLessOne, Neg<HalfStrip>, kBack}, .steps = Steps}},
                 {.each = {.y = {SideLessOne, Neg<HalfStrip>, kBack}, .steps = Steps}},
                 {.each = {.y = kReturnOn, .steps = TwiceSteps}},
                 {.each = {.x = kReturnOn, .steps = TwiceSteps}}}},
    {.effect = 60,  // "Cross Lines From Up Right"
     .count = HalfHeightSteps,
     .windows = {{.each = {.x = {SideLessOne, Neg<HalfStrip>, kBack}, .steps = Steps}},
                 {.each = {.y = kHalfStripOn, .steps = Steps}},
                 {.each = {.y = kReturnBack, .steps = TwiceSteps}},
                 {.each = {.x = kReturnOn, .steps = TwiceSteps}}}},
    // "Sweep From Left", "Sweep From Up": ten bands, each entering after the
    // previous one has crossed, odd ones from before the start side
    {.effect = 61,
     .count = SweepSteps,
     .windows =
         {{.bands = 10,
           .each = {.x = kTenthBand, .y = {SidesBackPerBand, Strip, kOn}, .steps = StepsPerBand},
           .even = {.x = kTenthBand,
                    .y = {SidesOnPerBand, Neg<Strip>, kBack},
                    .steps = StepsPerBandAndOne}}}},
    {.effect = 62,
     .count = SweepSteps,
     .windows =
         {{.bands = 10,
           .each = {.x = {SidesBackPerBand, Strip, kOn}, .y = kTenthBand, .steps = StepsPerBand},
           .even = {.x = {SidesOnPerBand, Neg<Strip>, kBack},
                    .y = kTenthBand,
                    .steps = StepsPerBandAndOne}}}},
    // "Download From Left", "Download From Up": four passes of a quarter-step
    // strip
    {.effect = 63,
     .count = DownloadSteps,
     .windows = {{.bands = 4,
                  .each = {.x = {DownloadStart, QuarterStrip, kOn}, .steps = StepsPerBand}}}},
    {.effect = 64,
     .count = DownloadSteps,
     .windows = {{.bands = 4,
                  .each = {.y = {DownloadStart, QuarterStrip, kOn}, .steps = StepsPerBand}}}},
};

constexpr int32_t kFirstFoldEffect = 23;

constexpr bool RowsInOrder() {
  for (size_t k = 0; k < std::size(kFoldEffects); ++k) {
    if (kFoldEffects[k].effect != kFirstFoldEffect + static_cast<int32_t>(k)) return false;
  }
  return true;
}
static_assert(std::size(kFoldEffects) == kFoldVariants && RowsInOrder());

}  // namespace

std::vector<FoldWindow> FoldWindows(int32_t variant, int32_t w, int32_t h, int32_t s) {
  std::vector<FoldWindow> out;
  if (variant < 1 || variant > kFoldVariants) return out;
  const FoldEffect& effect = kFoldEffects[variant - 1];
  const int32_t n = effect.count(w, h, s);
  for (const Banded<WindowRule>& set : effect.windows) {
    for (int32_t k = 1; k <= set.bands; ++k) out.push_back(MakeWindow(set.For(k), w, h, n, k));
  }
  return out;
}

}  // namespace lf
