#include "codec/dib.h"

namespace lf::codec {

// A BMP file is a 14-byte file header ("BM", the offset of the pixels) and a
// DIB. A packed DIB without the file header is accepted as well: its pixels
// follow the palette.
Picture DecodeBmp(std::span<const uint8_t> data, const DecodeOptions& options) {
  const ByteReader in(data, "BMP");
  uint64_t header_offset = 0;
  uint64_t pixel_offset = 0;
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    in.Require(0, 14, "truncated file header");
    header_offset = 14;
    pixel_offset = in.U32(10);
  }
  const DibHeader header = ParseDibHeader(in, header_offset, false, options.limits, pixel_offset);
  if (pixel_offset == 0) {
    pixel_offset = header.end;
  } else if (pixel_offset < header_offset + header.header_size) {
    Fail("BMP", "pixel data offset inside the header");
  } else if (pixel_offset > in.size()) {
    Fail("BMP", "pixel data offset past the end of the file");
  }
  Picture picture = DecodeDibPixels(in, header, pixel_offset, false, options.cancel);
  picture.format = PictureFormat::kBmp;
  return picture;
}

}  // namespace lf::codec
