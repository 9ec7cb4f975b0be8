// libpng reports errors through our error function, which longjmps to the
// setjmp of RunReadInfo; that function holds no object with a destructor,
// and only libpng's frames and our C-style callbacks lie between.

#include "author/png_colour.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace lf::author {

namespace {

// Real profiles are kilobytes, a few megabytes at most; a larger one is damage.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{16} << 20;
// Ancillary chunks kept at most, so that a file of endless text chunks ends.
constexpr png_uint_32 kMaxChunks = 128;
constexpr png_uint_32 kAnySide = 0x7FFFFFFF;  // the size is judged by the caller
constexpr double kFixed = 100000.0;           // libpng's fixed-point unit

struct Session {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const uint8_t> data;
  size_t pos = 0;
  ~Session() { png_destroy_read_struct(&png, &info, nullptr); }
};

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* s = static_cast<Session*>(png_get_io_ptr(png));
  if (count > s->data.size() - s->pos) png_error(png, "truncated file");
  std::memcpy(out, s->data.data() + s->pos, count);
  s->pos += count;
}

bool RunReadInfo(Session* s) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_set_read_fn(s->png, s, OnRead);
  png_set_user_limits(s->png, kAnySide, kAnySide);
  png_set_chunk_cache_max(s->png, kMaxChunks);
  png_set_chunk_malloc_max(s->png, kMaxChunkBytes);
  png_read_info(s->png, s->info);
  return true;
}

}  // namespace

std::optional<PngHeader> ReadPngHeader(std::span<const uint8_t> png) {
  Session s;
  s.data = png;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
  if (s.png == nullptr) return std::nullopt;
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr || !RunReadInfo(&s)) return std::nullopt;

  PngHeader header;
  header.width = png_get_image_width(s.png, s.info);
  header.height = png_get_image_height(s.png, s.info);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_size = 0;
  if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profile_size) && profile != nullptr &&
      profile_size > 0)
    header.icc.emplace(profile, profile + profile_size);
  int intent = 0;
  header.srgb = png_get_sRGB(s.png, s.info, &intent) != 0;
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(s.png, s.info, &gamma) && gamma > 0) header.gamma = gamma / kFixed;
  png_fixed_point c[8] = {};
  if (png_get_cHRM_fixed(s.png, s.info, &c[6], &c[7], &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]))
    header.chromaticities = Chromaticities{c[0] / kFixed, c[1] / kFixed, c[2] / kFixed, c[3] / kFixed,
                                           c[4] / kFixed, c[5] / kFixed, c[6] / kFixed, c[7] / kFixed};
  return header;
}

}  // namespace lf::author
