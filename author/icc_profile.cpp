#include "author/icc_profile.h"

#include <zlib.h>

#include <cstring>
#include <string_view>

#include "author/jpeg_markers.h"
#include "author/orientation_tag.h"

namespace lf::author {

namespace {

constexpr uint8_t kApp2 = 0xE2;
constexpr std::string_view kIccId("ICC_PROFILE\0", 12);
constexpr size_t kChunkHead = 4 + 12 + 2;  // marker, length, identifier, sequence number and count
constexpr uint16_t kTiffIccTag = 34675;
// Real profiles are kilobytes, a few megabytes at most; a larger one is damage.
constexpr size_t kMaxProfileBytes = size_t{16} << 20;

std::optional<std::vector<uint8_t>> FromJpeg(std::span<const uint8_t> jpeg) {
  std::vector<std::span<const uint8_t>> chunks;
  int count = 0;
  for (const JpegSegment& s : JpegHeaderSegments(jpeg)) {
    const auto segment = jpeg.subspan(s.start, s.size);
    if (!IsIccChunk(segment) || segment.size() < kChunkHead) continue;
    const int number = segment[16], total = segment[17];
    if (count == 0) {
      count = total;
      chunks.assign(static_cast<size_t>(count), {});
    }
    if (total != count || number < 1 || number > count || !chunks[static_cast<size_t>(number - 1)].empty())
      return std::nullopt;
    chunks[static_cast<size_t>(number - 1)] = segment.subspan(kChunkHead);
  }
  if (count == 0) return std::nullopt;
  std::vector<uint8_t> profile;
  for (const auto& c : chunks) {
    if (c.empty()) return std::nullopt;
    profile.insert(profile.end(), c.begin(), c.end());
  }
  return profile;
}

uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  std::vector<uint8_t> out(64 * 1024);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (z.total_out == out.size()) {
      if (out.size() >= kMaxProfileBytes) break;
      out.resize(out.size() * 2);
    }
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    rc = inflate(&z, Z_NO_FLUSH);
  }
  out.resize(z.total_out);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> FromPng(std::span<const uint8_t> png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = Be32(&png[at]);
    if (length > png.size() - at - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    if (type == "IDAT" || type == "IEND") return std::nullopt;  // the profile must come before the pixels
    if (type == "iCCP") {
      const auto data = png.subspan(at + 8, length);
      const auto* end = static_cast<const uint8_t*>(std::memchr(data.data(), 0, std::min<size_t>(data.size(), 80)));
      if (end == nullptr) return std::nullopt;
      const auto name_size = static_cast<size_t>(end - data.data());
      if (name_size + 2 > data.size() || data[name_size + 1] != 0) return std::nullopt;  // method 0: zlib
      return Inflate(data.subspan(name_size + 2));
    }
    at += 12 + length;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> FromTiff(std::span<const uint8_t> tiff) {
  const auto tag = FindTiffTag(tiff, kTiffIccTag);
  if (!tag || tag->size == 0 || tag->size > kMaxProfileBytes) return std::nullopt;
  const auto bytes = tiff.subspan(tag->offset, tag->size);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

bool IsIccChunk(std::span<const uint8_t> segment) {
  return segment.size() >= 4 + kIccId.size() && segment[1] == kApp2 &&
         std::memcmp(segment.data() + 4, kIccId.data(), kIccId.size()) == 0;
}

std::optional<std::vector<uint8_t>> EmbeddedIccProfile(std::span<const uint8_t> file, PictureFormat format) {
  switch (format) {
    case PictureFormat::kJpeg: return FromJpeg(file);
    case PictureFormat::kPng: return FromPng(file);
    case PictureFormat::kTiff: return FromTiff(file);
    default: return std::nullopt;
  }
}

}  // namespace lf::author
