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

// sRGB's own primaries and white point.
constexpr Chromaticities kSrgbChromaticities{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

// An ICC profile of an RGB space with these primaries and sRGB's tone curve
// (what a picture described by code points instead of a profile needs).
std::vector<uint8_t> ProfileWithSrgbCurve(const Chromaticities& c);

// The same with a plain power curve: linear light is the stored value
// raised to `exponent` (2.2 for a picture stored with gamma 1/2.2).
std::vector<uint8_t> ProfileWithGamma(const Chromaticities& c, double exponent);

}  // namespace lf::author
