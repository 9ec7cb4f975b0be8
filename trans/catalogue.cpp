/*
 * Holds the fixed table that maps each effect number to its name, routine and variant, and answers
 * lookups on it. Entry i is effect i + 1, so EffectByNumber checks the range and then indexes
 * directly rather than searching; the number field only repeats the position. Variants count from
 * 1 within each routine, while DoBoxOut and DoBoxIn take 0. RandomEffect picks an effect number
 * from a stored effect string, one byte per candidate effect. A table longer than kEffectCount
 * fails to compile.
 */
#include "trans/catalogue.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/random.h"

namespace lf {

namespace {

// Number, name, routine, routine name, variant. Items 89 and 90 carry the
// same name and are different effects.
constexpr std::array<EffectEntry, kEffectCount> kCatalogue = {{
    {1, "Slide From Up Left", DoSlide, "DoSlide", 1},
    {2, "Slide From Up Right", DoSlide, "DoSlide", 2},
    {3, "Slide From Bottom Right", DoSlide, "DoSlide", 3},
    {4, "Slide From Bottom Left", DoSlide, "DoSlide", 4},
    {5, "Slide From Left", DoSlide, "DoSlide", 5},
    {6, "Slide From Right", DoSlide, "DoSlide", 6},
    {7, "Slide From Bottom", DoSlide, "DoSlide", 7},
    {8, "Slide From Up", DoSlide, "DoSlide", 8},
    {9, "Door Close", DoSlide, "DoSlide", 9},
    {10, "Door Open", DoSlide, "DoSlide", 10},
    {11, "Close From Corners", DoSlide, "DoSlide", 11},
    {12, "Iris Close", DoSlide, "DoSlide", 12},
    {13, "Sliding Jaws Vertical", DoSlide, "DoSlide", 13},
    {14, "Falling Columns", DoSlide, "DoSlide", 14},
    {15, "Sliding Jaws Horizontal", DoSlide, "DoSlide", 15},
    {16, "Sliding Columns", DoSlide, "DoSlide", 16},
    {17, "Vertical Two Part Slide", DoSlide, "DoSlide", 17},
    {18, "Horizontal Two Part Slide", DoSlide, "DoSlide", 18},
    {19, "Sliding Columns From Sides", DoSlide, "DoSlide", 19},
    {20, "Sliding Columns From Up & Bottom", DoSlide, "DoSlide", 20},
    {21, "Blinds Slide Right", DoSlide, "DoSlide", 21},
    {22, "Blinds Slide Left", DoSlide, "DoSlide", 22},
    {23, "Unfold From Left", DoFold, "DoFold", 1},
    {24, "Unfold From Right", DoFold, "DoFold", 2},
    {25, "Unfold From Up", DoFold, "DoFold", 3},
    {26, "Unfold From Bottom", DoFold, "DoFold", 4},
    {27, "Unfold From Up Left", DoFold, "DoFold", 5},
    {28, "Unfold From Up Right", DoFold, "DoFold", 6},
    {29, "Unfold From Bottom Right", DoFold, "DoFold", 7},
    {30, "Unfold From Bottom Left", DoFold, "DoFold", 8},
    {31, "Unfold From Both Sides", DoFold, "DoFold", 9},
    {32, "Unfold From Middle To Sides", DoFold, "DoFold", 10},
    {33, "Unfold From All Corners", DoFold, "DoFold", 11},
    {34, "Unfolding Iris", DoFold, "DoFold", 12},
    {35, "Unfolding Vertical Jaws", DoFold, "DoFold", 13},
    {36, "Unfolding Falling Columns", DoFold, "DoFold", 14},
    {37, "Unfolding Horizontal Jaws", DoFold, "DoFold", 15},
    {38, "Unfolding Horizontal Columns", DoFold, "DoFold", 16},
    {39, "Vertical Two Part Unfold", DoFold, "DoFold", 17},
    {40, "Horizontal Two Part Unfold", DoFold, "DoFold", 18},
    {41, "Unfolding Columns Horizontally", DoFold, "DoFold", 19},
    {42, "Unfolding Columns Vertically", DoFold, "DoFold", 20},
    {43, "Vertical Lines From Sides", DoFold, "DoFold", 21},
    {44, "Horizontal Lines From Up & Bottom", DoFold, "DoFold", 22},
    {45, "Vertical Lines From Left & Back", DoFold, "DoFold", 23},
    {46, "Horizontal Lines From Up & Back", DoFold, "DoFold", 24},
    {47, "Horizontal Lines From Left", DoFold, "DoFold", 25},
    {48, "Horizontal Lines From Right", DoFold, "DoFold", 26},
    {49, "Horizontal Lines From Left & Back", DoFold, "DoFold", 27},
    {50, "Horizontal Lines From Right & Back", DoFold, "DoFold", 28},
    {51, "Horizontal Lines From Both Sides", DoFold, "DoFold", 29},
    {52, "Vertical Lines From Up", DoFold, "DoFold", 30},
    {53, "Vertical Lines From Bottom", DoFold, "DoFold", 31},
    {54, "Vertical Lines From Up & Back", DoFold, "DoFold", 32},
    {55, "Vertical Lines From Bottom & Back", DoFold, "DoFold", 33},
    {56, "Vertical Lines From Up & Bottom", DoFold, "DoFold", 34},
    {57, "Cross Lines From Bottom Left", DoFold, "DoFold", 35},
    {58, "Cross Lines From Up Left", DoFold, "DoFold", 36},
    {59, "Cross Lines From Bottom Right", DoFold, "DoFold", 37},
    {60, "Cross Lines From Up Right", DoFold, "DoFold", 38},
    {61, "Sweep From Left", DoFold, "DoFold", 39},
    {62, "Sweep From Up", DoFold, "DoFold", 40},
    {63, "Download From Left", DoFold, "DoFold", 41},
    {64, "Download From Up", DoFold, "DoFold", 42},
    {65, "Line Drop From Right", DoLineDrop, "DoLineDrop", 1},
    {66, "Line Drop From Left", DoLineDrop, "DoLineDrop", 2},
    {67, "Line Drop From Bottom", DoLineDrop, "DoLineDrop", 3},
    {68, "Line Drop From Up", DoLineDrop, "DoLineDrop", 4},
    {69, "Box Out", DoBoxOut, "DoBoxOut", 0},
    {70, "Box In", DoBoxIn, "DoBoxIn", 0},
    {71, "Ellipse Out", DoEllipse, "DoEllipse", 1},
    {72, "Ellipse In", DoEllipse, "DoEllipse", 2},
    {73, "Ellipse From Left", DoEllipse, "DoEllipse", 3},
    {74, "Ellipse From Right", DoEllipse, "DoEllipse", 4},
    {75, "Ellipse From Up", DoEllipse, "DoEllipse", 5},
    {76, "Ellipse From Bottom", DoEllipse, "DoEllipse", 6},
    {77, "Diagonal Unfold From Up Left", DoPolygon, "DoPolygon", 1},
    {78, "Diagonal Unfold From Up Right", DoPolygon, "DoPolygon", 2},
    {79, "Diagonal Unfold From Bottom Right", DoPolygon, "DoPolygon", 3},
    {80, "Diagonal Unfold From Bottom Left", DoPolygon, "DoPolygon", 4},
    {81, "Propeller Clockwise", DoPolygon, "DoPolygon", 5},
    {82, "Propeller Counter-Clockwise", DoPolygon, "DoPolygon", 6},
    {83, "Clock", DoPolygon, "DoPolygon", 7},
    {84, "Clock Counter-Clockwise", DoPolygon, "DoPolygon", 8},
    {85, "Chaos Star", DoPolygon, "DoPolygon", 9},
    {86, "Window Washer", DoPolygon, "DoPolygon", 10},
    {87, "Triangles", DoPolygon, "DoPolygon", 11},
    {88, "Quarter Clock To Bottom Right", DoPolygon, "DoPolygon", 12},
    {89, "Quarter Clock To Up Left", DoPolygon, "DoPolygon", 13},
    {90, "Quarter Clock To Up Left", DoPolygon, "DoPolygon", 14},
    {91, "Quarter Clock To Bottom Left", DoPolygon, "DoPolygon", 15},
    {92, "Diamond In", DoPolygon, "DoPolygon", 16},
    {93, "Diamond Out", DoPolygon, "DoPolygon", 17},
    {94, "Diagonal Unfold From Corners 1", DoPolygon, "DoPolygon", 18},
    {95, "Diagonal Unfold From Corners 2", DoPolygon, "DoPolygon", 19},
    {96, "Random Horizontal Lines", DoRandom, "DoRandom", 1},
    {97, "Random Vertical Lines", DoRandom, "DoRandom", 2},
    {98, "Random Rectangles", DoRandom, "DoRandom", 3},
    {99, "Random Ellipses", DoRandom, "DoRandom", 4},
    {100, "Random Large Ellipses", DoRandom, "DoRandom", 5},
    {101, "Sweep From Inside Out", DoSpiral, "DoSpiral", 1},
    {102, "Sweep From Outside In", DoSpiral, "DoSpiral", 2},
    {103, "Zoom In", DoZoom, "DoZoom", 1},
    {104, "Zoom From Up Left", DoZoom, "DoZoom", 2},
    {105, "Zoom From Up Right", DoZoom, "DoZoom", 3},
    {106, "Zoom From Bottom Left", DoZoom, "DoZoom", 4},
    {107, "Zoom From Bottom Right", DoZoom, "DoZoom", 5},
    {108, "Zoom From Left", DoZoom, "DoZoom", 6},
    {109, "Zoom From Up", DoZoom, "DoZoom", 7},
    {110, "Zoom From Right", DoZoom, "DoZoom", 8},
    {111, "Zoom From Bottom", DoZoom, "DoZoom", 9},
    {112, "Zoom Door Close Horizontal", DoZoom, "DoZoom", 10},
    {113, "Zoom Door Close Vertical", DoZoom, "DoZoom", 11},
    {114, "Quattro Zoom In", DoZoom, "DoZoom", 12},
    {115, "Crossfade", DoFade, "DoFade", 1},
    {116, "Fade To Black", DoFade, "DoFade", 2},
}};

}  // namespace

// The span views the constant table itself, so it stays valid for the whole program and always has
// kEffectCount entries.
std::span<const EffectEntry> EffectCatalogue() { return kCatalogue; }

// Valid numbers run 1..kEffectCount. The 0 that StartTransition takes as an immediate copy is not
// an effect number here.
bool IsEffectNumber(int32_t number) { return number >= 1 && number <= kEffectCount; }

// For example, 1 gives "Slide From Up Left" (DoSlide, variant 1), and 116 gives "Fade To Black"
// (DoFade, variant 2).
const EffectEntry& EffectByNumber(int32_t number) {
  if (!IsEffectNumber(number)) {
    // The message names the rejected number, such as "no effect number 117" or "no effect number
    // 0".
    throw std::out_of_range("no effect number " + std::to_string(number));
  }
  // The range check above makes number - 1 an index from 0 to 115. For example, effect 72 reads
  // kCatalogue[71], which is DoEllipse with variant 2.
  return kCatalogue[static_cast<size_t>(number - 1)];
}

// Each character of the string is one candidate, so a code that appears twice is twice as likely.
// For the three bytes 5, 5, 115, the result is 5 two times in three and 115 one time in three.
int32_t RandomEffect(std::string_view effect_string, Random& random) {
  // Checked first because an empty string leaves no position to index.
  if (effect_string.empty()) return 0;
  // Next takes an int32_t, so a longer string is clamped and only its first INT32_MAX characters
  // can be picked.
  const auto length = static_cast<int32_t>(std::min<size_t>(effect_string.size(), INT32_MAX));
  // The byte goes through unsigned char so that codes 128..255 stay positive where char is signed.
  // Codes above 116 are not catalogue numbers, and StartTransition plays a random effect for them;
  // a 0 byte gives no animation.
  return static_cast<unsigned char>(effect_string[static_cast<size_t>(random.Next(length))]);
}

}  // namespace lf
