/*
 * Reads a clip's picture size, and for AVI its duration, from its first bytes. ReadClipInfo keeps
 * at most kClipHeadBytes, sends a head starting with RIFF to ReadAvi and any other to ReadMpeg.
 * Each tag comparison is guarded by r.Has, so a head cut short gives no result.
 */
#include "media/clip_info.h"

#include <algorithm>
#include <cstring>

#include "codec/byte_reader.h"

namespace lf {

namespace {

// Only the four letters are compared; the literal's terminator is not.
bool Tag(const codec::ByteReader& r, uint64_t at, const char (&tag)[5]) {
  return r.Has(at, 4) && std::memcmp(r.At(at), tag, 4) == 0;
}

// RIFF "AVI ", a LIST "hdrl" among the top chunks, and its "avih" chunk:
// microseconds per frame at 0, total frames at 16, width and height at 32.
std::optional<ClipInfo> ReadAvi(const codec::ByteReader& r) {
  if (!Tag(r, 0, "RIFF") || !Tag(r, 8, "AVI ")) return std::nullopt;
  const auto find = [&r](uint64_t from, uint64_t end, const char (&tag)[5], const char* list_type) -> uint64_t {
    // Walks chunk headers from `from`; a chunk of size 7 at 12 makes the next start at 12 + 8 + 7
    // + 1 = 28. UINT64_MAX means not found.
    for (uint64_t at = from; r.Has(at, 8) && at + 8 <= end;) {
      const uint64_t size = r.U32(at + 4);
      if (Tag(r, at, tag) && (list_type == nullptr || (r.Has(at + 8, 4) && std::memcmp(r.At(at + 8), list_type, 4) == 0)))
        return at;
      at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return UINT64_MAX;
  };
  // Top chunks start at 12, past the RIFF tag, its size and its form type.
  const uint64_t hdrl = find(12, r.size(), "LIST", "hdrl");
  if (hdrl == UINT64_MAX) return std::nullopt;
  const uint64_t hdrl_end = std::min<uint64_t>(r.size(), hdrl + 8 + r.U32(hdrl + 4));
  // The search starts past the LIST's tag, size and list type.
  const uint64_t avih = find(hdrl + 12, hdrl_end, "avih", nullptr);
  if (avih == UINT64_MAX || !r.Has(avih + 8, 40)) return std::nullopt;
  const uint64_t data = avih + 8;
  ClipInfo info;
  info.format = "AVI";
  const uint32_t w = r.U32(data + 32), h = r.U32(data + 36);
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return std::nullopt;
  info.width = static_cast<int32_t>(w);
  info.height = static_cast<int32_t>(h);
  // For example, 40000 microseconds times 250 frames, divided by 1000, is 10000 ms.
  const uint64_t ms = uint64_t{r.U32(data)} * r.U32(data + 16) / 1000;
  if (ms > 0 && ms <= UINT32_MAX) info.duration_ms = static_cast<uint32_t>(ms);
  return info;
}

// The sequence header (00 00 01 B3): 12 bits of width, 12 of height.
std::optional<ClipInfo> ReadMpeg(std::span<const uint8_t> head) {
  static constexpr uint8_t kSequence[] = {0, 0, 1, 0xB3};
  const auto at = std::search(head.begin(), head.end(), std::begin(kSequence), std::end(kSequence));
  // Needs the four code bytes plus three size bytes; with no match `at` is the end and this fails.
  if (head.end() - at < 7) return std::nullopt;
  const uint8_t* p = &*at + 4;
  ClipInfo info;
  info.format = "MPEG";
  // Bytes 0x14 0x00 0xF0 give a width of 0x140, 320, and a height of 0x0F0, 240.
  info.width = (p[0] << 4) | (p[1] >> 4);
  info.height = ((p[1] & 0x0F) << 8) | p[2];
  if (info.width == 0 || info.height == 0) return std::nullopt;
  return info;
}

}  // namespace

std::optional<ClipInfo> ReadClipInfo(std::span<const uint8_t> head) {
  head = head.first(std::min(head.size(), kClipHeadBytes));
  const codec::ByteReader r(head, "AVI");
  // A RIFF head that is not a readable AVI gives no result, without a search for an MPEG header.
  if (Tag(r, 0, "RIFF")) return ReadAvi(r);
  return ReadMpeg(head);
}

}  // namespace lf
