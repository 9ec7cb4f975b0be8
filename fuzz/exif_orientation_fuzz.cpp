// Feeds arbitrary bytes to the readers and writers of EXIF and XMP
// metadata used when a photograph is turned upright or reduced. The first
// byte says what the rest is: a whole JPEG file, the body of its EXIF block,
// a TIFF file or an XMP packet; the last two bytes give the new picture size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "author/jpeg_metadata.h"
#include "author/orientation_tag.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A JPEG file whose only segment holds `body` under `id`.
Bytes InSegment(const char* id, size_t id_size, const uint8_t* body, size_t size) {
  const size_t length = 2 + id_size + size;
  if (length > 0xFFFF) return {};
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  jpeg.insert(jpeg.end(), id, id + id_size);
  jpeg.insert(jpeg.end(), body, body + size);
  for (uint8_t b : {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9}) jpeg.push_back(b);
  return jpeg;
}

void Probe(Bytes jpeg, lf::author::BoxSize size, bool turned) {
  if (const auto tag = lf::author::FindExifOrientation(jpeg); tag && tag->offset + 2 > jpeg.size()) __builtin_trap();
  Bytes copy = jpeg;
  lf::author::SetExifOrientation(copy, 1);
  lf::author::MatchMetadata(jpeg, size, turned);
  // Made true once, the metadata says so when read again.
  if (const auto tag = lf::author::FindExifOrientation(jpeg); tag && tag->value != 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const lf::author::BoxSize box{1 + data[size - 2] * 100, 1 + data[size - 1] * 100};
  const bool turned = data[0] & 0x80;
  const uint8_t* body = data + 1;
  const size_t body_size = size - 3;
  switch (data[0] & 3) {
    case 0: Probe(Bytes(body, body + body_size), box, turned); break;
    case 1: Probe(InSegment("Exif\0\0", 6, body, body_size), box, turned); break;
    case 2: {
      const std::span<const uint8_t> tiff(body, body_size);
      (void)lf::author::FindTiffOrientation(tiff);
      if (const auto header = lf::author::ReadTiffHeader(tiff)) {
        (void)lf::author::NextIfdLink(tiff, header->first_ifd);
        if (const auto t = lf::author::FindTiffTag(tiff, 34665)) (void)lf::author::TiffNumber(tiff, *t);
      }
      break;
    }
    default: {
      Probe(InSegment("http://ns.adobe.com/xap/1.0/\0", 29, body, body_size), box, turned);
      const lf::author::XmpNumber numbers[] = {{"tiff:Orientation", 1}, {"exif:PixelXDimension", 3840}};
      (void)lf::author::WithXmpNumbers(std::string(body, body + body_size), numbers);
    }
  }
  return 0;
}
