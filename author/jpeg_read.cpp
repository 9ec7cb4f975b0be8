// libjpeg reports errors by calling error_exit, which must not return. Ours
// longjmps back to a setjmp in one of the small Run* functions below, which
// hold no object with a destructor; only libjpeg's frames and our C-style
// callbacks lie between them and the longjmp. The callers own the memory and
// never call setjmp themselves.

#include "author/jpeg_read.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <cstdlib>
#include <memory>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "codec/decoders.h"

namespace lf::author {

namespace {

constexpr const char* kFormat = "JPEG";
constexpr int kIccMarker = JPEG_APP0 + 2;

struct Session {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int max_scans;
  int64_t max_work_bytes;
  bool created;
};

Session* SessionOf(j_common_ptr cinfo) { return static_cast<Session*>(cinfo->client_data); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  Session* s = SessionOf(cinfo);
  const int code = cinfo->err->msg_code;
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
    std::snprintf(s->message, sizeof s->message, "decoding needs more than %lld MiB of memory",
                  static_cast<long long>(s->max_work_bytes >> 20));
  else
    (*cinfo->err->format_message)(cinfo, s->message);
  std::longjmp(s->jump, 1);
}

// As the player: warnings are silent, except running out of data, which
// libjpeg would pad with grey and call a picture.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

// Between scans and rows: a stream of endless scans, each a pass over the
// whole picture, is refused as the player refuses it.
void OnProgress(j_common_ptr cinfo) {
  Session* s = SessionOf(cinfo);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > s->max_scans) {
    std::snprintf(s->message, sizeof s->message, "more than %d scans", s->max_scans);
    std::longjmp(s->jump, 1);
  }
}

bool RunReadHeader(Session* s, const uint8_t* data, unsigned long size, bool keep_profile) {
  if (setjmp(s->jump)) return false;
  s->created = true;
  jpeg_create_decompress(&s->cinfo);
  s->cinfo.client_data = s;
  s->cinfo.progress = &s->progress;
  jpeg_mem_src(&s->cinfo, data, size);
  if (keep_profile) jpeg_save_markers(&s->cinfo, kIccMarker, 0xFFFF);
  jpeg_read_header(&s->cinfo, TRUE);
  return true;
}

bool RunReadProfile(Session* s, JOCTET** profile, unsigned int* size) {
  if (setjmp(s->jump)) return false;
  if (!jpeg_read_icc_profile(&s->cinfo, profile, size)) *profile = nullptr;
  return true;
}

bool RunCalcDimensions(Session* s) {
  if (setjmp(s->jump)) return false;
  jpeg_calc_output_dimensions(&s->cinfo);
  return true;
}

bool RunDecode(Session* s, uint8_t* pixels, size_t row_bytes) {
  if (setjmp(s->jump)) return false;
  jpeg_start_decompress(&s->cinfo);
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    JSAMPROW row = pixels + s->cinfo.output_scanline * row_bytes;
    jpeg_read_scanlines(&s->cinfo, &row, 1);
  }
  jpeg_abort_decompress(&s->cinfo);  // what follows the last row does not matter
  return true;
}

// Destroys the libjpeg object whatever way the caller leaves.
struct SessionGuard {
  Session& s;
  ~SessionGuard() {
    if (s.created) jpeg_destroy_decompress(&s.cinfo);
  }
};

void Open(Session& s, std::span<const uint8_t> jpeg, const DecodeLimits& limits, bool keep_profile) {
  if constexpr (sizeof(size_t) > sizeof(unsigned long)) {
    if (jpeg.size() > ULONG_MAX) codec::Fail(kFormat, "file too large");
  }
  s.cinfo.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = OnError;
  s.errors.emit_message = OnMessage;
  s.progress.progress_monitor = OnProgress;
  s.max_scans = limits.max_jpeg_scans;
  s.max_work_bytes = limits.max_work_bytes;
  if (!RunReadHeader(&s, jpeg.data(), static_cast<unsigned long>(jpeg.size()), keep_profile))
    codec::Fail(kFormat, s.message);
}

struct ColourSpace {
  J_COLOR_SPACE jpeg;
  int tj;
};
constexpr ColourSpace kColourSpaces[] = {{JCS_GRAYSCALE, TJCS_GRAY}, {JCS_YCbCr, TJCS_YCbCr}, {JCS_RGB, TJCS_RGB},
                                         {JCS_CMYK, TJCS_CMYK},      {JCS_YCCK, TJCS_YCCK}};

int TjColourSpace(J_COLOR_SPACE space) {
  for (const ColourSpace& c : kColourSpaces)
    if (c.jpeg == space) return c.tj;
  return -1;
}

// The chroma samplings TurboJPEG encodes, by how many luma samples share
// one chroma sample across and down.
struct Sampling {
  int across, down, tj;
};
constexpr Sampling kSamplings[] = {{1, 1, TJSAMP_444}, {2, 1, TJSAMP_422}, {2, 2, TJSAMP_420},
                                   {1, 2, TJSAMP_440}, {4, 1, TJSAMP_411}, {4, 2, TJSAMP_420}};

// From the components' sampling factors: the finer chroma component counts,
// each ratio rounded down to one TurboJPEG knows, so no colour detail is lost.
int TjSubsampling(const jpeg_decompress_struct& c) {
  if (c.num_components == 1) return TJSAMP_GRAY;
  if (c.num_components < 3) return TJSAMP_444;  // no picture the player decodes
  int h_max = 1, v_max = 1;
  for (int i = 0; i < c.num_components; ++i) {
    h_max = std::max(h_max, c.comp_info[i].h_samp_factor);
    v_max = std::max(v_max, c.comp_info[i].v_samp_factor);
  }
  int across = INT_MAX, down = INT_MAX;
  for (int i = 1; i <= 2; ++i) {
    across = std::min(across, h_max / std::max(1, c.comp_info[i].h_samp_factor));
    down = std::min(down, v_max / std::max(1, c.comp_info[i].v_samp_factor));
  }
  across = across >= 4 ? 4 : across >= 2 ? 2 : 1;
  down = down >= 2 ? 2 : 1;
  for (const Sampling& s : kSamplings)
    if (s.across == across && s.down == down) return s.tj;
  return TJSAMP_420;  // not reached: the table holds every pair
}

int ScaledSide(int64_t side, int denominator) { return static_cast<int>((side + denominator - 1) / denominator); }

}  // namespace

JpegInfo ReadJpegInfo(std::span<const uint8_t> jpeg, bool with_profile) {
  Session s{};
  SessionGuard guard{s};
  Open(s, jpeg, {}, with_profile);
  JpegInfo info;
  info.width = static_cast<int>(s.cinfo.image_width);
  info.height = static_cast<int>(s.cinfo.image_height);
  info.subsampling = TjSubsampling(s.cinfo);
  info.colorspace = TjColourSpace(s.cinfo.jpeg_color_space);
  if (with_profile) {
    JOCTET* raw = nullptr;
    unsigned int size = 0;
    if (!RunReadProfile(&s, &raw, &size)) codec::Fail(kFormat, s.message);
    const std::unique_ptr<JOCTET, decltype(&std::free)> profile(raw, &std::free);
    if (profile && size > 0) info.icc.emplace(profile.get(), profile.get() + size);
  }
  return info;
}

bool WithinLimits(int64_t width, int64_t height, const DecodeLimits& limits) {
  const int64_t side = std::min<int64_t>(limits.max_side, kMaxBitmapSide);
  const int64_t pixels = std::min<int64_t>(limits.max_pixels, kMaxBitmapPixels);
  return width >= 1 && height >= 1 && width <= side && height <= side && width * height <= pixels;
}

int DecodeScaleFor(int64_t width, int64_t height, BoxSize target, const DecodeLimits& limits) {
  int denominator = 1;
  while (denominator < 8 && ScaledSide(width, denominator * 2) >= target.width &&
         ScaledSide(height, denominator * 2) >= target.height)
    denominator *= 2;
  while (denominator < 8 && !WithinLimits(ScaledSide(width, denominator), ScaledSide(height, denominator), limits))
    denominator *= 2;
  return denominator;
}

Bitmap32 DecodeJpegPixels(std::span<const uint8_t> jpeg, const JpegDecode& how) {
  Session s{};
  SessionGuard guard{s};
  Open(s, jpeg, how.limits, false);
  jpeg_decompress_struct& cinfo = s.cinfo;
  const int space = TjColourSpace(cinfo.jpeg_color_space);
  if (space < 0)
    codec::Fail(kFormat, "unsupported colour space with " + std::to_string(cinfo.num_components) + " components");
  const bool cmyk = space == TJCS_CMYK || space == TJCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(how.scale_denominator);
  // Progressive pictures keep every coefficient in memory; with no backing
  // store, one needing more than this fails instead of growing.
  cinfo.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(how.limits.max_work_bytes, LONG_MAX));
  if (!RunCalcDimensions(&s)) codec::Fail(kFormat, s.message);
  codec::CheckPictureSize(kFormat, cinfo.output_width, cinfo.output_height, how.limits);

  Bitmap32 pixels(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height));
  const size_t row_bytes = static_cast<size_t>(pixels.stride()) * sizeof(Color32);
  if (!RunDecode(&s, reinterpret_cast<uint8_t*>(pixels.bits()), row_bytes)) codec::Fail(kFormat, s.message);
  if (cmyk && !how.cmyk) {
    codec::CmykToBgra(pixels, cinfo.saw_Adobe_marker, nullptr);
  } else if (cmyk && !cinfo.saw_Adobe_marker) {
    // An encoder writes Adobe's marker, which says the inks are inverted.
    for (int32_t y = 0; y < pixels.height(); ++y)
      for (Color32* p = pixels.row(y); p != pixels.row(y) + pixels.width(); ++p) *p = ~*p;
  }
  return pixels;
}

}  // namespace lf::author
