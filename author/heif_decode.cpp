// HEIC, HEIF and AVIF pictures through libheif: the primary picture, with
// the turns and mirrors its file asks for applied by the library.

#include <libheif/heif.h>

#include <memory>
#include <string>

#include "author/colour_convert.h"
#include "author/modern_formats.h"
#include "codec/decoders.h"

namespace lf::author {

namespace {

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct NclxFree {
  void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
};

void Check(const heif_error& e, const char* format, const char* doing) {
  if (e.code != heif_error_Ok) codec::Fail(format, std::string(doing) + ": " + (e.message ? e.message : "failed"));
}

// Transfer functions close enough to sRGB's that a profile with its curve
// describes them.
bool SrgbLikeTransfer(heif_transfer_characteristics t) {
  constexpr heif_transfer_characteristics kLike[] = {
      heif_transfer_characteristic_ITU_R_BT_709_5, heif_transfer_characteristic_unspecified,
      heif_transfer_characteristic_ITU_R_BT_601_6, heif_transfer_characteristic_IEC_61966_2_1,
      heif_transfer_characteristic_ITU_R_BT_2020_2_10bit, heif_transfer_characteristic_ITU_R_BT_2020_2_12bit};
  for (auto like : kLike)
    if (t == like) return true;
  return false;
}

// The picture's colour profile: an ICC profile as stored, or one made from
// code points naming primaries other than sRGB's (Display P3, BT.2020). HDR
// transfer functions are beyond an 8-bit sRGB picture and stay unconverted.
std::vector<uint8_t> ProfileOf(heif_image_handle* handle) {
  std::vector<uint8_t> icc;
  const auto type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    icc.resize(heif_image_handle_get_raw_color_profile_size(handle));
    if (icc.empty() || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) icc.clear();
    return icc;
  }
  heif_color_profile_nclx* raw = nullptr;
  const heif_error read = heif_image_handle_get_nclx_color_profile(handle, &raw);
  // Owned before the check: libheif may hand over a description and still report a failure.
  const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
  if (read.code != heif_error_Ok || nclx == nullptr) return icc;
  const auto primaries = nclx->color_primaries;
  if (primaries == heif_color_primaries_ITU_R_BT_709_5 || primaries == heif_color_primaries_unspecified ||
      !SrgbLikeTransfer(nclx->transfer_characteristics))
    return icc;
  return ProfileWithSrgbCurve({nclx->color_primary_red_x, nclx->color_primary_red_y, nclx->color_primary_green_x,
                               nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
                               nclx->color_primary_white_x, nclx->color_primary_white_y});
}

}  // namespace

ModernPicture DecodeHeif(std::span<const uint8_t> file, const char* format, const DecodeLimits& limits) {
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) codec::Fail(format, "cannot start libheif");
  heif_context_set_maximum_image_size_limit(context.get(), std::min<int32_t>(limits.max_side, kMaxBitmapSide));
  Check(heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr), format,
        "cannot read the file");
  heif_image_handle* raw_handle = nullptr;
  Check(heif_context_get_primary_image_handle(context.get(), &raw_handle), format, "no picture in the file");
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
  codec::CheckPictureSize(format, heif_image_handle_get_width(handle.get()),
                          heif_image_handle_get_height(handle.get()), limits);

  heif_image* raw_image = nullptr;
  Check(heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr),
        format, "cannot decode the picture");
  const std::unique_ptr<heif_image, ImageRelease> image(raw_image);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  codec::CheckPictureSize(format, width, height, limits);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (pixels == nullptr || stride < width * 4) codec::Fail(format, "the decoded picture has no pixels");

  ModernPicture picture;
  picture.bitmap.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + static_cast<ptrdiff_t>(y) * stride;
    Color32* out = picture.bitmap.row(y);
    for (int32_t x = 0; x < width; ++x, in += 4) out[x] = Argb(in[3], in[0], in[1], in[2]);
  }
  picture.icc = ProfileOf(handle.get());
  return picture;
}

}  // namespace lf::author
