#include "trans/slide_pieces.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "trans/geometry.h"
#include "trans/up_to.h"
#include "trans/window_rules.h"

// Table rows name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lf {

namespace {

// --- Lengths these effects alone use (L side, n step count, k band) --------

int64_t HalfLessOne(const Along& a) { return a.side / 2 - 1; }
int64_t HalfAndOne(const Along& a) { return a.side / 2 + 1; }
// round(L / (2 n)): how far "Door Open"'s halves have gone after a step.
int64_t RoundedHalfStep(const Along& a) { return RoundHalfEven(a.l() / (2 * a.n())); }
// round(0.75 L (k - 1) - L k): a side back, and a quarter side more for
// each band before.
int64_t SideAndQuarterBackPerBand(const Along& a) {
  return RoundHalfEven(0.75 * a.l() * (a.band - 1) - a.l() * a.band);
}
// round(L - 0.1 L (k - 1)): a tenth shorter for each band before.
int64_t SideLessTenthPerBand(const Along& a) {
  return RoundHalfEven(a.l() - a.l() * 0.1 * (a.band - 1));
}
// round(0.1 L k), and a row less, never before the picture.
int64_t TenthPerBand(const Along& a) { return RoundHalfEven(a.l() * 0.1 * a.band); }
int64_t TenthPerBandLessOne(const Along& a) { return std::max<int64_t>(TenthPerBand(a) - 1, 0); }

// (k - 1) quarter counts longer for each band before.
int64_t QuarterStaggered(int32_t n, int32_t k) { return int64_t{k - 1} * (n / 4) + n; }

// A piece along one axis: the part [from, to) of the picture it fills, the
// offset its content starts at, and the offset's movement. By default it
// fills the whole side and stays in place.
struct PieceTrack {
  Length from = Zero;
  Length to = Side;
  Length start = Zero;
  Move move = kStill;
};

struct PieceRule {
  PieceTrack x, y;
  StepRule steps = nullptr;
  bool old_picture = false;
};

// Sliding in from before the start side, or from beyond the far side.
constexpr PieceTrack kInFromStart{.start = Neg<Side>, .move = kOn};
constexpr PieceTrack kInFromEnd{.start = Side, .move = kBack};
constexpr PieceTrack kFirstHalf{Zero, Half};
constexpr PieceTrack kSecondHalf{Half, Side};
// Halves sliding in from the outer side of their own half.
constexpr PieceTrack kFirstHalfIn{Zero, Half, Neg<Half>, kHalfOn};
constexpr PieceTrack kSecondHalfIn{Half, Side, Half, kHalfBack};
constexpr PieceTrack kBand{BandStart, BandEnd};
constexpr PieceTrack kBandFromFar{BandStartFromFar, BandEndFromFar};

struct SlideEffect {
  int32_t effect;  // its number in the catalogue (and the variant)
  UpTo<Banded<PieceRule>, 4> pieces;
  UpTo<WindowRule, 2> windows;
};

constexpr SlideEffect kSlideEffects[] = {
    // "Slide From Up Left", "... Up Right", "... Bottom Right", "... Bottom Left"
    {.effect = 1, .pieces = {{.each = {.x = kInFromStart, .y = kInFromStart, .steps = Steps}}}},
    {.effect = 2, .pieces = {{.each = {.x = kInFromEnd, .y = kInFromStart, .steps = Steps}}}},
    {.effect = 3, .pieces = {{.each = {.x = kInFromEnd, .y = kInFromEnd, .steps = Steps}}}},
    {.effect = 4, .pieces = {{.each = {.x = kInFromStart, .y = kInFromEnd, .steps = Steps}}}},
    // "Slide From Left", "... Right", "... Bottom", "... Up"
    {.effect = 5, .pieces = {{.each = {.x = kInFromStart, .steps = Steps}}}},
    {.effect = 6, .pieces = {{.each = {.x = kInFromEnd, .steps = Steps}}}},
    {.effect = 7, .pieces = {{.each = {.y = kInFromEnd, .steps = Steps}}}},
    {.effect = 8, .pieces = {{.each = {.y = kInFromStart, .steps = Steps}}}},
    // "Door Close"
    {.effect = 9,
     .pieces = {{.each = {.x = kFirstHalfIn, .steps = Steps}},
                {.each = {.x = kSecondHalfIn, .steps = Steps}}}},
    // "Door Open": the old halves leave while two windows open from the centre
    {.effect = 10,
     .pieces = {{.each = {.x = {Zero, Half, RoundedHalfStep, kHalfBack},
                          .steps = Steps,
                          .old_picture = true}},
                {.each = {.x = {Half, Side, Neg<RoundedHalfStep>, kHalfOn},
                          .steps = Steps,
                          .old_picture = true}}},
     .windows = {{.x = {HalfLessOne, HalfStrip, kHalfOn}, .steps = Steps},
                 {.x = {HalfAndOne, Neg<HalfStrip>, kHalfBack}, .steps = StepsAndOne}}},
    // "Close From Corners"
    {.effect = 11,
     .pieces = {{.each = {.x = kFirstHalfIn, .y = kFirstHalfIn, .steps = Steps}},
                {.each = {.x = kSecondHalfIn, .y = kFirstHalfIn, .steps = Steps}},
                {.each = {.x = kFirstHalfIn, .y = kSecondHalfIn, .steps = Steps}},
                {.each = {.x = kSecondHalfIn, .y = kSecondHalfIn, .steps = Steps}}}},
    // "Iris Close": each quarter along one side
    {.effect = 12,
     .pieces = {{.each = {.x = kFirstHalfIn, .y = kFirstHalf, .steps = Steps}},
                {.each = {.x = kSecondHalf, .y = kFirstHalfIn, .steps = Steps}},
                {.each = {.x = kFirstHalf, .y = kSecondHalfIn, .steps = Steps}},
                {.each = {.x = kSecondHalfIn, .y = kSecondHalf, .steps = Steps}}}},
    // "Sliding Jaws Vertical": ten columns, odd ones from the top, even ones
    // from the bottom
    {.effect = 13,
     .pieces = {{.bands = 10,
                 .each = {.x = kBand, .y = kInFromStart, .steps = Steps},
                 .even = {.x = kBand, .y = kInFromEnd, .steps = Steps}}}},
    // "Falling Columns": ten columns, one after another
    {.effect = 14,
     .pieces = {{.bands = 10,
                 .each = {.x = kBand,
                          .y = {.start = SideAndQuarterBackPerBand, .move = kOn},
                          .steps = QuarterStaggered}}}},
    // "Sliding Jaws Horizontal"
    {.effect = 15,
     .pieces = {{.bands = 10,
                 .each = {.x = kInFromStart, .y = kBand, .steps = Steps},
                 .even = {.x = kInFromEnd, .y = kBand, .steps = Steps}}}},
    // "Sliding Columns": ten bands from the left, one after another
    {.effect = 16,
     .pieces = {{.bands = 10,
                 .each = {.x = {.start = SideAndQuarterBackPerBand, .move = kOn},
                          .y = kBand,
                          .steps = QuarterStaggered}}}},
    // "Vertical Two Part Slide", "Horizontal Two Part Slide"
    {.effect = 17,
     .pieces = {{.each = {.x = kFirstHalf, .y = kInFromStart, .steps = Steps}},
                {.each = {.x = kSecondHalf, .y = kInFromEnd, .steps = Steps}}}},
    {.effect = 18,
     .pieces = {{.each = {.x = kInFromStart, .y = kFirstHalf, .steps = Steps}},
                {.each = {.x = kInFromEnd, .y = kSecondHalf, .steps = Steps}}}},
    // "Sliding Columns From Sides": each band in two pieces, the pieces
    // from the right in the bands counted from the bottom
    {.effect = 19,
     .pieces = {{.bands = 10,
                 .each = {.x = {Zero, SideLessTenthPerBand, SideAndQuarterBackPerBand, kOn},
                          .y = kBand,
                          .steps = QuarterStaggered}},
                {.bands = 10,
                 .each = {.x = {TenthPerBand, Side, SideAndQuarterOnPerBand, kBack},
                          .y = kBandFromFar,
                          .steps = QuarterStaggered}}}},
    // "Sliding Columns From Up & Bottom": the same with columns; each bottom
    // piece starts a row above its cell, never above the picture (on a
    // picture a few rows high the first ones would)
    {.effect = 20,
     .pieces = {{.bands = 10,
                 .each = {.x = kBand,
                          .y = {Zero, SideLessTenthPerBand, SideAndQuarterBackPerBand, kOn},
                          .steps = QuarterStaggered}},
                {.bands = 10,
                 .each = {.x = kBandFromFar,
                          .y = {TenthPerBandLessOne, Side, SideAndQuarterOnPerBand, kBack},
                          .steps = QuarterStaggered}}}},
    // "Blinds Slide Right", "Blinds Slide Left": ten columns, each sliding a
    // tenth of the picture
    {.effect = 21,
     .pieces = {{.bands = 10,
                 .each = {.x = {BandStart, BandEnd, Neg<Tenth>, kTenthOn}, .steps = Steps}}}},
    {.effect = 22,
     .pieces = {{.bands = 10,
                 .each = {.x = {BandStart, BandEnd, Tenth, kTenthBack}, .steps = Steps}}}},
};

constexpr bool RowsInOrder() {
  for (size_t k = 0; k < std::size(kSlideEffects); ++k) {
    if (kSlideEffects[k].effect != static_cast<int32_t>(k) + 1) return false;
  }
  return true;
}
static_assert(std::size(kSlideEffects) == kSlideVariants && RowsInOrder());

int32_t Coordinate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

SlidePiece MakePiece(const PieceRule& rule, int32_t w, int32_t h, int32_t s, int32_t k) {
  const Along x{w, s, k}, y{h, s, k};
  SlidePiece p;
  p.left = Coordinate(rule.x.from(x));
  p.top = Coordinate(rule.y.from(y));
  p.right = Coordinate(rule.x.to(x));
  p.bottom = Coordinate(rule.y.to(y));
  p.x0 = static_cast<double>(rule.x.start(x));
  p.y0 = static_cast<double>(rule.y.start(y));
  p.dx = Speed(rule.x.move, x);
  p.dy = Speed(rule.y.move, y);
  p.steps = StepCount(rule.steps(s, k));
  p.old_picture = rule.old_picture;
  return p;
}

}  // namespace

SlideSetUp SlidePieces(int32_t variant, int32_t w, int32_t h, int32_t s) {
  SlideSetUp out;
  if (variant < 1 || variant > kSlideVariants) return out;
  const SlideEffect& effect = kSlideEffects[variant - 1];
  for (const Banded<PieceRule>& set : effect.pieces) {
    for (int32_t k = 1; k <= set.bands; ++k)
      out.pieces.push_back(MakePiece(set.For(k), w, h, s, k));
  }
  for (const WindowRule& window : effect.windows)
    out.windows.push_back(MakeWindow(window, w, h, s, 1));
  return out;
}

}  // namespace lf
