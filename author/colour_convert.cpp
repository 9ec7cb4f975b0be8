/*
 * Wraps Little CMS handles in unique_ptrs so that every profile, transform and tone curve is
 * released on each path, throws included. ClassifyProfile and ConvertToSrgb both open the given
 * ICC bytes and build a perceptual transform to a freshly made sRGB profile. The first pushes test
 * colours through that transform, and the second rewrites a bitmap's rows in place.
 * ProfileWithSrgbCurve and ProfileWithGamma go the other way: they build an RGB profile from
 * chromaticities and one tone curve, then serialise it to bytes.
 */
#include "author/colour_convert.h"

#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace lf::author {

namespace {

struct ProfileClose {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

struct TransformDelete {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDelete>;

struct CurveFree {
  void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};

// Gives a null Profile when Little CMS cannot parse the bytes; every caller tests for that before
// use.
Profile Open(std::span<const uint8_t> icc) {
  return Profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

// Null when either the sRGB profile or the transform cannot be created; the local sRGB profile is
// closed on return.
Transform ToSrgb(const Profile& from, cmsUInt32Number in_format, cmsUInt32Number out_format, cmsUInt32Number flags) {
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  return Transform(cmsCreateTransform(from.get(), in_format, srgb.get(), out_format, INTENT_PERCEPTUAL, flags));
}

// sRGB's tone curve as ICC parametric type 4.
constexpr double kSrgbCurve[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};

}  // namespace

ProfileKind ClassifyProfile(std::span<const uint8_t> icc) {
  const Profile profile = Open(icc);
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData) return ProfileKind::kUnusable;
  const Transform t = ToSrgb(profile, TYPE_RGB_16, TYPE_RGB_16, cmsFLAGS_NOCACHE);
  if (!t) return ProfileKind::kUnusable;
  // Six levels per channel give 6 × 6 × 6 = 216 test colours. The first channel to move by more
  // than 0x80 out of 65535 returns kOtherRgb at once.
  constexpr cmsUInt16Number kLevels[] = {0, 0x2000, 0x4000, 0x8000, 0xC000, 0xFFFF};
  constexpr int kTolerance = 0x80;  // half an 8-bit step in 16 bits
  for (cmsUInt16Number r : kLevels)
    for (cmsUInt16Number g : kLevels)
      for (cmsUInt16Number b : kLevels) {
        const cmsUInt16Number in[3] = {r, g, b};
        cmsUInt16Number out[3] = {};
        cmsDoTransform(t.get(), in, out, 1);
        for (int i = 0; i < 3; ++i)
          if (std::abs(int{out[i]} - int{in[i]}) > kTolerance) return ProfileKind::kOtherRgb;
      }
  return ProfileKind::kSrgb;
}

void ConvertToSrgb(Bitmap32& picture, std::span<const uint8_t> icc) {
  const Profile profile = Open(icc);
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData)
    throw std::runtime_error("the colour profile is damaged or not an RGB one");
  // Blue, green, red, alpha bytes: Bitmap32's order.
  const Transform t = ToSrgb(profile, TYPE_BGRA_8, TYPE_BGRA_8, cmsFLAGS_COPY_ALPHA);
  if (!t) throw std::runtime_error("the colour profile cannot be converted to sRGB");
  // Source and destination are the same row, so the conversion happens in place, one call per row.
  for (int32_t y = 0; y < picture.height(); ++y)
    cmsDoTransform(t.get(), picture.row(y), picture.row(y), static_cast<cmsUInt32Number>(picture.width()));
}

namespace {

std::vector<uint8_t> ProfileWithCurve(const Chromaticities& c, cmsToneCurve* built) {
  // Takes ownership before the null check so that the curve is freed on every exit, the throws
  // below included.
  const std::unique_ptr<cmsToneCurve, CurveFree> curve(built);
  if (!curve) throw std::runtime_error("cannot build a tone curve");
  const cmsCIExyY white{c.white_x, c.white_y, 1.0};
  const cmsCIExyYTRIPLE primaries{{c.red_x, c.red_y, 1.0}, {c.green_x, c.green_y, 1.0}, {c.blue_x, c.blue_y, 1.0}};
  // The one curve serves all three channels.
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsUInt32Number size = 0;
  // The first save, with a null buffer, only reports the size; the second fills a buffer of that
  // size.
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size)) throw std::runtime_error("cannot build a profile");
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) throw std::runtime_error("cannot build a profile");
  return bytes;
}

}  // namespace

std::vector<uint8_t> ProfileWithSrgbCurve(const Chromaticities& c) {
  return ProfileWithCurve(c, cmsBuildParametricToneCurve(nullptr, 4, kSrgbCurve));
}

std::vector<uint8_t> ProfileWithGamma(const Chromaticities& c, double exponent) {
  return ProfileWithCurve(c, cmsBuildGamma(nullptr, exponent));
}

}  // namespace lf::author
