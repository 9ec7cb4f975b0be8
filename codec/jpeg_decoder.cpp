// JPEG through libjpeg (libjpeg-turbo).
//
// libjpeg reports errors by calling error_exit, which must not return. Ours
// longjmps back to a setjmp in one of the small Run* functions below. Those
// functions hold no object with a destructor, and the only frames between
// them and the longjmp are libjpeg's and our C-style callbacks, so no C++
// destructor is ever skipped. Everything that owns memory lives in the
// caller, DecodeJpeg, which never calls setjmp itself.

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "codec/decoders.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "JPEG";

struct JpegSession {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int max_scans;
  const CancelToken* cancel;
  bool abandoned;
  bool created;
};

JpegSession* SessionOf(j_common_ptr cinfo) { return static_cast<JpegSession*>(cinfo->client_data); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegSession* s = SessionOf(cinfo);
  (*cinfo->err->format_message)(cinfo, s->message);
  std::longjmp(s->jump, 1);
}

// Warnings are silent, except running out of data: libjpeg would pad a
// truncated file with grey and call it a picture.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

// Called between scans, between the rows of MCUs that a scan reads and
// before every output row: the decode's check point for abandoning, and the
// refusal of streams with endless scans, each of which would cost a pass
// over the whole picture.
void OnProgress(j_common_ptr cinfo) {
  JpegSession* s = SessionOf(cinfo);
  if (s->cancel != nullptr && s->cancel->cancelled()) {
    s->abandoned = true;
    std::longjmp(s->jump, 1);
  }
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > s->max_scans) {
    std::snprintf(s->message, sizeof s->message, "more than %d scans", s->max_scans);
    std::longjmp(s->jump, 1);
  }
}

bool RunReadHeader(JpegSession* s, const uint8_t* data, unsigned long size) {
  if (setjmp(s->jump)) return false;
  s->created = true;
  jpeg_create_decompress(&s->cinfo);
  s->cinfo.client_data = s;
  s->cinfo.progress = &s->progress;
  jpeg_mem_src(&s->cinfo, data, size);
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

bool RunCalcDimensions(JpegSession* s) {
  if (setjmp(s->jump)) return false;
  jpeg_calc_output_dimensions(&s->cinfo);
  return true;
}

bool RunDecode(JpegSession* s, uint8_t* pixels, size_t row_bytes) {
  if (setjmp(s->jump)) return false;
  jpeg_start_decompress(&s->cinfo);
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    JSAMPROW row = pixels + s->cinfo.output_scanline * row_bytes;
    jpeg_read_scanlines(&s->cinfo, &row, 1);
  }
  // Whatever follows the last scan (a missing end marker, trailing bytes)
  // does not matter once every row is in.
  jpeg_abort_decompress(&s->cinfo);
  return true;
}

// Destroys the libjpeg object whatever way DecodeJpeg leaves.
struct SessionGuard {
  JpegSession& s;
  ~SessionGuard() {
    if (s.created) jpeg_destroy_decompress(&s.cinfo);
  }
};

// The largest power-of-two reduction (1/2, 1/4, 1/8) whose output is still at
// least the target size in both directions.
unsigned ScaleDenominator(uint32_t width, uint32_t height, const DecodeOptions& options) {
  if (options.target_width <= 0 || options.target_height <= 0) return 1;
  unsigned denom = 1;
  while (denom < 8) {
    const unsigned next = denom * 2;
    const uint32_t w = (width + next - 1) / next;
    const uint32_t h = (height + next - 1) / next;
    if (w < uint32_t(options.target_width) || h < uint32_t(options.target_height)) break;
    denom = next;
  }
  return denom;
}

// A failed libjpeg call: abandoned, or the library's message.
[[noreturn]] void FailWith(const JpegSession& s) {
  if (s.abandoned) throw Abandoned();
  Fail(kFormat, s.message);
}

}  // namespace

void CmykToBgra(Bitmap32& bitmap, bool inverted, const CancelToken* cancel) {
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    ThrowIfCancelled(cancel);
    auto* p = reinterpret_cast<uint8_t*>(bitmap.row(y));
    for (int32_t x = 0; x < bitmap.width(); ++x, p += 4) {
      uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        ye = 255 - ye;
        k = 255 - k;
      }
      p[0] = static_cast<uint8_t>((ye * k + 127) / 255);
      p[1] = static_cast<uint8_t>((m * k + 127) / 255);
      p[2] = static_cast<uint8_t>((c * k + 127) / 255);
      p[3] = 255;
    }
  }
}

Picture DecodeJpeg(std::span<const uint8_t> data, const DecodeOptions& options) {
  if constexpr (sizeof(size_t) > sizeof(unsigned long)) {
    if (data.size() > ULONG_MAX) Fail(kFormat, "file too large");
  }
  JpegSession s{};
  SessionGuard guard{s};
  s.cinfo.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = OnError;
  s.errors.emit_message = OnMessage;
  s.progress.progress_monitor = OnProgress;
  s.max_scans = options.limits.max_jpeg_scans;
  s.cancel = options.cancel;

  if (!RunReadHeader(&s, data.data(), static_cast<unsigned long>(data.size()))) FailWith(s);
  jpeg_decompress_struct& cinfo = s.cinfo;
  CheckPictureSize(kFormat, cinfo.image_width, cinfo.image_height, options.limits);

  bool cmyk = false;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo.out_color_space = JCS_EXT_BGRA;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      Fail(kFormat, "unsupported colour space with " + std::to_string(cinfo.num_components) +
                        " components");
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = ScaleDenominator(cinfo.image_width, cinfo.image_height, options);
  // Progressive pictures keep every coefficient in memory; with no backing
  // store, a picture needing more than this fails instead of growing.
  cinfo.mem->max_memory_to_use =
      static_cast<long>(std::min<int64_t>(options.limits.max_work_bytes, LONG_MAX));
  if (!RunCalcDimensions(&s)) FailWith(s);

  Picture picture;
  picture.format = PictureFormat::kJpeg;
  picture.width = static_cast<int32_t>(cinfo.image_width);
  picture.height = static_cast<int32_t>(cinfo.image_height);
  picture.bitmap.SetSize(static_cast<int32_t>(cinfo.output_width),
                         static_cast<int32_t>(cinfo.output_height));
  const size_t row_bytes = static_cast<size_t>(picture.bitmap.stride()) * sizeof(Color32);
  if (!RunDecode(&s, reinterpret_cast<uint8_t*>(picture.bitmap.bits()), row_bytes)) FailWith(s);
  if (cmyk) CmykToBgra(picture.bitmap, cinfo.saw_Adobe_marker, options.cancel);
  return picture;
}

}  // namespace lf::codec
