/*
 * Picks one image from an icon file's directory, which has 16 bytes per entry, and decodes it.
 * Images whose bytes start with the PNG signature go to the PNG decoder; all others go to the
 * shared DIB reader. The result is then labelled an icon, whichever decoder made it.
 */
#include <cstring>

#include "codec/dib.h"

namespace lf::codec {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

// An icon file holds a directory of images; the largest one (then the
// deepest) is shown. Each is a DIB with an AND mask or a whole PNG file.
Picture DecodeIco(std::span<const uint8_t> data, const DecodeOptions& options) {
  const ByteReader in(data, "ICO");
  // The six-byte header is a reserved word that must be 0, a type that must be 1, and then the
  // entry count.
  if (in.U16(0) != 0 || in.U16(2) != 1) Fail("ICO", "not an icon file");
  const uint32_t count = in.U16(4);
  in.Require(6, uint64_t{16} * count, "truncated icon directory");

  bool found = false;
  uint64_t best_area = 0;
  uint32_t best_bits = 0;
  uint32_t best_offset = 0;
  uint32_t best_size = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = 6 + uint64_t{16} * i;
    // A stored width or height of 0 stands for 256.
    const uint32_t w = in.U8(entry) != 0 ? in.U8(entry) : 256;
    const uint32_t h = in.U8(entry + 1) != 0 ? in.U8(entry + 1) : 256;
    const uint32_t bits = in.U16(entry + 6);
    const uint32_t size = in.U32(entry + 8);
    const uint32_t offset = in.U32(entry + 12);
    // An entry with no data, or whose data would run past the file, is skipped rather than failing
    // the whole icon.
    if (size == 0 || !in.Has(offset, size)) continue;
    const uint64_t area = uint64_t{w} * h;
    // Example: a 48×48 8-bit entry (area 2304) beats a 32×32 32-bit one (area 1024). When area and
    // depth are both equal, the earlier entry stays.
    if (!found || area > best_area || (area == best_area && bits > best_bits)) {
      found = true;
      best_area = area;
      best_bits = bits;
      best_offset = offset;
      best_size = size;
    }
  }
  if (!found) Fail("ICO", "no image inside the file");

  const std::span<const uint8_t> image = data.subspan(best_offset, best_size);
  Picture picture;
  if (image.size() >= sizeof kPngSignature &&
      std::memcmp(image.data(), kPngSignature, sizeof kPngSignature) == 0) {
    picture = DecodePng(image, options);
  } else {
    const ByteReader dib(image, "ICO");
    const DibHeader header = ParseDibHeader(dib, 0, true, options.limits);
    picture = DecodeDibPixels(dib, header, header.end, true, options.cancel);
  }
  // Overwrites the kPng that DecodePng sets on its result.
  picture.format = PictureFormat::kIco;
  return picture;
}

}  // namespace lf::codec
