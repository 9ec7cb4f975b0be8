#pragma once
// Converting pictures to sRGB with Little CMS, from the ICC profile they
// carry, so that screens (which the player treats as sRGB) show their true
// colours.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf::author {

enum class ProfileKind {
  kSrgb,      // sRGB, or close enough that converting changes no 8-bit value
  kOtherRgb,  // an RGB space to convert from (Display P3, Adobe RGB...)
  kUnusable,  // damaged, or not for RGB pixels (CMYK, grey): left alone
};

// Decided by converting a set of test colours (primaries, secondaries,
// greys, mixtures) to sRGB: the profile is sRGB when none moves by more than
// half an 8-bit step.
ProfileKind ClassifyProfile(std::span<const uint8_t> icc);

// Converts `picture`'s colours in place from the RGB profile `icc` to sRGB,
// perceptual intent; alpha is kept. Throws std::runtime_error when the
// profile cannot be used.
void ConvertToSrgb(Bitmap32& picture, std::span<const uint8_t> icc);

// Chromaticities (CIE xy) of an RGB space's primaries and white point.
struct Chromaticities {
  double red_x, red_y, green_x, green_y, blue_x, blue_y, white_x, white_y;
};

// An ICC profile of an RGB space with these primaries and sRGB's tone curve
// (what a picture described by code points instead of a profile needs).
std::vector<uint8_t> ProfileWithSrgbCurve(const Chromaticities& c);

}  // namespace lf::author
