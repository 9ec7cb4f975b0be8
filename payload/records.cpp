/*
 * Turns records into and out of their stored bytes by walking the layout tables of records.h.
 * Decode and Encode apply each Field's kind at its offset through the member pointer it carries,
 * so one loop serves the header, media items and mask items. The public Decode and Encode
 * functions bind a table to its record size. The little-endian helpers build values byte by byte,
 * so the host's byte order does not matter. Decoding accepts any bytes, while encoding throws
 * std::length_error for text too long for its field.
 */
#include "payload/records.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace lf {

namespace {

// Indexed by stored string position. Indices 3 to 9 and 13 are reserved, matching the gaps in
// ExtraString.
constexpr std::string_view kExtraNames[kExtraStringCount] = {
    "Title",      "Author",     "Website",    "(reserved)", "(reserved)", "(reserved)",
    "(reserved)", "(reserved)", "(reserved)", "(reserved)", "F1link",     "Exitlink",
    "Bannerlink", "(reserved)", "Readme",     "Effect",
};

// Whether record R has text fields at all; MaskItem has none, and leaving
// the text branches out for it keeps GCC from warning about a null member.
template <class R>
constexpr bool kHasText = !std::is_same_v<R, MaskItem>;

// CoversExactly proves that every field ends within the record size, which is S for each caller,
// so every read stays inside `bytes` whatever they hold.
template <class R, size_t N, size_t S>
R Decode(const Field<R> (&layout)[N], std::span<const uint8_t, S> bytes) {
  R r{};
  for (const auto& f : layout) {
    const uint8_t* p = bytes.data() + f.offset;
    switch (f.kind) {
      case FieldKind::kInt32: r.*f.int_member = LoadI32(p); break;
      case FieldKind::kBool8: r.*f.bool_member = p[0] != 0; break;
      case FieldKind::kBool32: r.*f.bool_member = LoadI32(p) != 0; break;
      case FieldKind::kByte: r.*f.byte_member = p[0]; break;
      case FieldKind::kExt:
        // For MaskItem, text_member is always null, and if constexpr removes the dereference from
        // that instantiation.
        if constexpr (kHasText<R>) r.*f.text_member = ExtFieldText({p, f.width});
        break;
      case FieldKind::kShortText: {
        if constexpr (!kHasText<R>) break;
        // The length byte is clamped to the field width minus one, which is 251. For example, a
        // stored length of 255 reads only 251 characters.
        const size_t n = std::min<size_t>(p[0], f.width - 1u);
        r.*f.text_member = std::string(reinterpret_cast<const char*>(p + 1), n);
        break;
      }
      case FieldKind::kReserved: break;
    }
  }
  return r;
}

template <class R, size_t N, size_t S>
std::array<uint8_t, S> Encode(const Field<R> (&layout)[N], const R& r) {
  // Zero-initialised, so reserved gaps and the padding after texts are written as zeros.
  std::array<uint8_t, S> bytes{};
  for (const auto& f : layout) {
    uint8_t* p = bytes.data() + f.offset;
    switch (f.kind) {
      case FieldKind::kInt32: StoreI32(p, r.*f.int_member); break;
      case FieldKind::kBool8: p[0] = r.*f.bool_member ? 1 : 0; break;
      case FieldKind::kBool32: StoreI32(p, r.*f.bool_member ? 1 : 0); break;
      case FieldKind::kByte: p[0] = r.*f.byte_member; break;
      case FieldKind::kExt:
      case FieldKind::kShortText: {
        if constexpr (!kHasText<R>) break;
        const std::string& text = r.*f.text_member;
        const bool is_ext = f.kind == FieldKind::kExt;
        // An extension may use all five bytes with no NUL, while a short text keeps one byte for
        // its length. So ".JPEG" fits, and a caption of 252 characters throws.
        const size_t room = is_ext ? f.width : f.width - 1u;
        if (text.size() > room)
          throw std::length_error(std::string(f.name) + " holds at most " + std::to_string(room) +
                                  " characters");
        if (is_ext) {
          std::memcpy(p, text.data(), text.size());
        } else {
          // At most 251 here, so the length fits in a byte.
          p[0] = static_cast<uint8_t>(text.size());
          std::memcpy(p + 1, text.data(), text.size());
        }
        break;
      }
      case FieldKind::kReserved: break;
    }
  }
  return bytes;
}

}  // namespace

std::string_view ExtraStringName(int index) {
  // An index outside 0..15 gives "(none)" rather than reading past the array.
  if (index < 0 || index >= kExtraStringCount) return "(none)";
  return kExtraNames[index];
}

int32_t LoadI32(const uint8_t* p) {
  // Built from unsigned bytes, then converted modulo 2^32 as C++20 defines it. For example, FF FF
  // FF FF gives -1.
  const uint32_t u = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(u);
}

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void StoreI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::string ExtFieldText(std::span<const uint8_t> field) {
  // Stops at the first NUL or after five bytes, even when the span is longer. For example, ".png"
  // followed by a NUL gives ".png".
  const size_t limit = std::min(field.size(), kExtFieldSize);
  size_t n = 0;
  while (n < limit && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field.data()), n);
}

PayloadHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> bytes) {
  return Decode(kHeaderLayout, bytes);
}
MediaItem DecodeMediaItem(std::span<const uint8_t, kMediaItemSize> bytes) {
  return Decode(kMediaItemLayout, bytes);
}
MaskItem DecodeMaskItem(std::span<const uint8_t, kMaskItemSize> bytes) {
  return Decode(kMaskItemLayout, bytes);
}

HeaderBytes EncodeHeader(const PayloadHeader& header) {
  return Encode<PayloadHeader, std::size(kHeaderLayout), kHeaderSize>(kHeaderLayout, header);
}
MediaItemBytes EncodeMediaItem(const MediaItem& item) {
  return Encode<MediaItem, std::size(kMediaItemLayout), kMediaItemSize>(kMediaItemLayout, item);
}
MaskItemBytes EncodeMaskItem(const MaskItem& item) {
  return Encode<MaskItem, std::size(kMaskItemLayout), kMaskItemSize>(kMaskItemLayout, item);
}

}  // namespace lf
