/*
 * Turns a Bitmap32 into a 24-bit bottom-up BMP, either as one byte vector or written into a file
 * row by row. Both paths share PutHeaders, which checks the size and fills the 54 header bytes,
 * and PutRow, which packs one row of 32-bit colours into three bytes per pixel. Rows are stored
 * from the picture's last row up to its first.
 */
#include "media/bmp_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace lf {

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr size_t kHeaders = kFileHeader + kInfoHeader;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Each BMP row is padded to a multiple of four bytes: a width of 5 takes 15 bytes, padded to 16.
size_t Stride(int32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

// The two headers of a 24-bit bottom-up BMP; throws when the file's size
// does not fit the format's 32-bit fields.
void PutHeaders(uint8_t* p, int32_t w, int32_t h) {
  // For 5 by 3 pixels this is 16 * 3 = 48 bytes, and the file is 102 bytes. The fields this
  // function skips, compression among them, stay at the zero both callers fill the buffer with.
  const uint64_t pixels = uint64_t{Stride(w)} * static_cast<uint64_t>(h);
  if (pixels + kHeaders > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("the picture is too large for a bitmap file");
  }
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, static_cast<uint32_t>(pixels + kHeaders));
  Put32(p + 10, static_cast<uint32_t>(kHeaders));
  Put32(p + 14, kInfoHeader);
  Put32(p + 18, static_cast<uint32_t>(w));
  // A positive height is what makes the rows bottom-up.
  Put32(p + 22, static_cast<uint32_t>(h));
  Put16(p + 26, 1);   // planes
  Put16(p + 28, 24);  // bits per pixel
  Put32(p + 34, static_cast<uint32_t>(pixels));
  Put32(p + 38, 2835);  // 72 dots per inch
  Put32(p + 42, 2835);
}

void PutRow(const Color32* src, int32_t w, uint8_t* dst) {
  for (int32_t x = 0; x < w; ++x) {
    // The three low bytes, lowest first, in the blue, green, red order BMP stores; the top byte is
    // dropped.
    dst[3 * x] = static_cast<uint8_t>(src[x]);
    dst[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
    dst[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
  }
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Bitmap32& picture) {
  const int32_t w = picture.width(), h = picture.height();
  const size_t stride = Stride(w);
  std::vector<uint8_t> headers(kHeaders, 0);
  // Called before `out` is allocated, so a picture too large for the format throws before any
  // large allocation.
  PutHeaders(headers.data(), w, h);
  std::vector<uint8_t> out(kHeaders + stride * static_cast<size_t>(h), 0);
  std::copy(headers.begin(), headers.end(), out.begin());
  for (int32_t y = 0; y < h; ++y) {
    // Picture row y goes into row slot h - 1 - y.
    PutRow(picture.row(y), w, out.data() + kHeaders + stride * static_cast<size_t>(h - 1 - y));
  }
  return out;
}

void WriteBmp24File(const Bitmap32& picture, const std::filesystem::path& file) {
  const int32_t w = picture.width(), h = picture.height();
  // Large enough for the headers even when a row is shorter than 54 bytes.
  std::vector<uint8_t> buffer(std::max(kHeaders, Stride(w)), 0);
  PutHeaders(buffer.data(), w, h);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(kHeaders));
  // Bottom-up, one row at a time: no second copy of the picture.
  buffer.assign(Stride(w), 0);
  // Stops at the first failed write; the check after close reports that failure, a file that never
  // opened, or a failed close.
  for (int32_t y = h - 1; y >= 0 && out; --y) {
    PutRow(picture.row(y), w, buffer.data());
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  }
  out.close();
  if (!out) {
    throw std::filesystem::filesystem_error("cannot write", file, std::make_error_code(std::errc::io_error));
  }
}

}  // namespace lf
