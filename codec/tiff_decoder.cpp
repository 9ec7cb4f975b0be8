// TIFF (and fax pictures in TIFF files) through libtiff's RGBA interface,
// which handles every photometric interpretation, depth and compression the
// library knows. Only the first directory is read.
//
// The file is in memory already, but libtiff does not map it: it reads each
// strip or tile through OnRead, which is where a decode is abandoned (the
// read fails, and so does the whole picture).

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <tiffio.h>

#include "codec/decoders.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "TIFF";

struct MemoryFile {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
  const CancelToken* cancel;
  bool abandoned;
  char message[512];
};

MemoryFile* FileOf(thandle_t h) { return static_cast<MemoryFile*>(h); }

tmsize_t OnRead(thandle_t h, void* out, tmsize_t count) {
  MemoryFile* f = FileOf(h);
  if (f->cancel != nullptr && f->cancel->cancelled()) {
    f->abandoned = true;
    return 0;
  }
  if (count <= 0 || f->pos >= f->size) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), f->size - f->pos);
  std::memcpy(out, f->data + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t OnWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t OnSeek(thandle_t h, toff_t offset, int whence) {
  MemoryFile* f = FileOf(h);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  if (whence == SEEK_END) base = f->size;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  f->pos = base + offset;
  return f->pos;
}

int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t h) { return FileOf(h)->size; }

int OnMap(thandle_t, void**, toff_t*) { return 0; }
void OnUnmap(thandle_t, void*, toff_t) {}

// Keeps the first error message (the later ones tend to be consequences)
// and prints nothing.
[[gnu::format(printf, 4, 0)]] int OnError(TIFF*, void* user, const char* module,
                                          const char* format, va_list args) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f->message[0] == '\0') {
    char text[400];
    std::vsnprintf(text, sizeof text, format, args);
    std::snprintf(f->message, sizeof f->message, "%s%s%s", module ? module : "",
                  module ? ": " : "", text);
  }
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

struct RgbaImage {
  TIFFRGBAImage image{};
  bool begun = false;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
};

[[noreturn]] void FailWith(const MemoryFile& f, const char* fallback) {
  if (f.abandoned) throw Abandoned();
  Fail(kFormat, f.message[0] != '\0' ? f.message : fallback);
}
// A refusal of the RGBA interface, whose reason says more than the message.
[[noreturn]] void Refuse(const MemoryFile& f, const char* reason) {
  if (f.abandoned) throw Abandoned();
  Fail(kFormat, reason);
}

// libtiff delivers R, G, B, A bytes with the colours multiplied by alpha;
// a Bitmap32 holds B, G, R, A with straight alpha.
void ToStraightBgra(Bitmap32& bitmap, bool has_alpha, const CancelToken* cancel) {
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    ThrowIfCancelled(cancel);
    auto* p = reinterpret_cast<uint8_t*>(bitmap.row(y));
    for (int32_t x = 0; x < bitmap.width(); ++x, p += 4) {
      uint32_t r = p[0], g = p[1], b = p[2];
      const uint32_t a = has_alpha ? p[3] : 255;
      if (a == 0) {
        r = g = b = 0;
      } else if (a < 255) {
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
      }
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      p[3] = static_cast<uint8_t>(a);
    }
  }
}

}  // namespace

Picture DecodeTiff(std::span<const uint8_t> data, const DecodeOptions& options) {
  MemoryFile file{data.data(), data.size(), 0, options.cancel, false, {}};
  std::unique_ptr<TIFFOpenOptions, OptionsFree> open_options(TIFFOpenOptionsAlloc());
  if (!open_options) Fail(kFormat, "cannot create the decoder");
  TIFFOpenOptionsSetMaxSingleMemAlloc(
      open_options.get(), static_cast<tmsize_t>(std::min<int64_t>(
                              options.limits.max_work_bytes, std::numeric_limits<tmsize_t>::max())));
  TIFFOpenOptionsSetErrorHandlerExtR(open_options.get(), OnError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(open_options.get(), OnWarning, &file);
  std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpenExt("picture", "r", &file, OnRead, OnWrite,
                                                         OnSeek, OnClose, OnSize, OnMap, OnUnmap,
                                                         open_options.get()));
  if (!tif) FailWith(file, "not a TIFF file");

  uint32_t width = 0;
  uint32_t height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
    FailWith(file, "picture size missing");
  }
  CheckPictureSize(kFormat, width, height, options.limits);

  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), reason)) Refuse(file, reason);
  RgbaImage rgba;
  if (!TIFFRGBAImageBegin(&rgba.image, tif.get(), 1, reason)) Refuse(file, reason);
  rgba.begun = true;
  // Asking for the file's own orientation leaves the rows and columns as stored.
  rgba.image.req_orientation = options.keep_stored_orientation ? rgba.image.orientation : ORIENTATION_TOPLEFT;

  Picture picture;
  picture.format = PictureFormat::kTiff;
  if (options.keep_stored_orientation && rgba.image.orientation >= 1 && rgba.image.orientation <= 8)
    picture.orientation = rgba.image.orientation;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.bitmap.SetSize(picture.width, picture.height);
  if (!TIFFRGBAImageGet(&rgba.image, reinterpret_cast<uint32_t*>(picture.bitmap.bits()), width,
                        height)) {
    FailWith(file, "damaged picture data");
  }
  const bool has_alpha = rgba.image.alpha != 0;
  ToStraightBgra(picture.bitmap, has_alpha, options.cancel);
  picture.alpha = has_alpha ? PictureAlpha::kTransparency : PictureAlpha::kOpaque;
  return picture;
}

}  // namespace lf::codec
