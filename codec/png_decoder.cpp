// PNG through libpng.
//
// libpng reports errors through our error function, which longjmps to the
// setjmp of one of the small Run* functions below. As with JPEG, those hold
// no object with a destructor and only libpng's frames and our C-style
// callbacks lie between them and the longjmp; DecodePng owns the memory and
// never calls setjmp itself.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "codec/decoders.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "PNG";

struct PngSession {
  png_structp png;
  png_infop info;
  const uint8_t* data;
  size_t size;
  size_t pos;
  const CancelToken* cancel;
  bool abandoned;
  char message[256];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
  if (count > s->size - s->pos) png_error(png, "truncated file");
  std::memcpy(out, s->data + s->pos, count);
  s->pos += count;
}

bool RunReadInfo(PngSession* s, const DecodeLimits& limits) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_read_fn(s->png, s, OnRead);
  const auto side = static_cast<png_uint_32>(std::min(limits.max_side, kMaxBitmapSide));
  png_set_user_limits(s->png, side, side);
  // Ancillary chunks: at most this many kept, none larger than this.
  png_set_chunk_cache_max(s->png, 128);
  png_set_chunk_malloc_max(
      s->png, static_cast<png_alloc_size_t>(std::min<int64_t>(limits.max_work_bytes, 8 << 20)));
  png_read_info(s->png, s->info);
  return true;
}

// Sets up the expansion of every colour type and depth to 8-bit BGRA and
// reads all rows (interlaced pictures in their seven passes), looking at the
// cancel token before each.
bool RunReadImage(PngSession* s, png_bytepp rows, bool* has_alpha) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_structp png = s->png;
  const png_byte colour_type = png_get_color_type(png, s->info);
  const png_byte depth = png_get_bit_depth(png, s->info);
  const bool transparency = png_get_valid(png, s->info, PNG_INFO_tRNS) != 0;
  if (depth == 16) png_set_scale_16(png);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (!(colour_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  *has_alpha = transparency || (colour_type & PNG_COLOR_MASK_ALPHA);
  if (!*has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, s->info);
  if (png_get_rowbytes(png, s->info) != size_t{4} * png_get_image_width(png, s->info)) {
    png_error(png, "unexpected row layout");
  }
  const png_uint_32 height = png_get_image_height(png, s->info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      if (s->cancel != nullptr && s->cancel->cancelled()) {
        s->abandoned = true;
        return false;
      }
      png_read_row(png, rows[y], nullptr);
    }
  }
  return true;
}

struct SessionGuard {
  PngSession& s;
  ~SessionGuard() { png_destroy_read_struct(&s.png, &s.info, nullptr); }
};

}  // namespace

Picture DecodePng(std::span<const uint8_t> data, const DecodeOptions& options) {
  PngSession s{};
  s.data = data.data();
  s.size = data.size();
  s.cancel = options.cancel;
  SessionGuard guard{s};
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
  if (s.png == nullptr) Fail(kFormat, "cannot create the decoder");
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) Fail(kFormat, "cannot create the decoder");

  if (!RunReadInfo(&s, options.limits)) Fail(kFormat, s.message);
  const png_uint_32 width = png_get_image_width(s.png, s.info);
  const png_uint_32 height = png_get_image_height(s.png, s.info);
  CheckPictureSize(kFormat, width, height, options.limits);

  Picture picture;
  picture.format = PictureFormat::kPng;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.bitmap.SetSize(picture.width, picture.height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(picture.bitmap.row(static_cast<int32_t>(y)));
  }
  bool has_alpha = false;
  if (!RunReadImage(&s, rows.data(), &has_alpha)) {
    if (s.abandoned) throw Abandoned();
    Fail(kFormat, s.message);
  }
  picture.alpha = has_alpha ? PictureAlpha::kTransparency : PictureAlpha::kOpaque;
  return picture;
}

}  // namespace lf::codec
