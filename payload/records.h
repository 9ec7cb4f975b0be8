#pragma once
// The records of a payload: the header at the end of the file, the item
// records of the image, music and mask tables, and the sixteen strings.
//
// Records are plain structs in host form; they are turned into and out of
// their stored bytes only through the layout tables below, which name every
// stored field with its offset and width. The tables are checked at compile
// time to cover each record exactly, without gaps or overlaps, so the byte
// layout does not depend on the host's struct packing or word size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lf {

inline constexpr int64_t kHeaderSize = 164;
inline constexpr int64_t kMarkerSize = 10;
// Header plus marker: the header begins this many bytes before the end of the file.
inline constexpr int64_t kTrailerSize = kHeaderSize + kMarkerSize;
inline constexpr int64_t kMediaItemSize = 572;
inline constexpr int64_t kMaskItemSize = 16;
inline constexpr std::string_view kPayloadMarker = "Lumaframer";
static_assert(kPayloadMarker.size() == kMarkerSize);

// Offsets and sizes are signed 32-bit fields: a program file with its payload
// stays below 2 GiB.
inline constexpr int64_t kMaxFileLength = INT32_MAX;
// Longest text of a short string field (one length byte, then the text).
inline constexpr size_t kShortStringMax = 251;
// Longest extension field: five characters, NUL-padded.
inline constexpr size_t kExtFieldSize = 5;
inline constexpr size_t kExtraStringMax = 65535;
inline constexpr int kExtraStringCount = 16;

struct PayloadHeader {
  int32_t payload_size = 0;
  int32_t image_count = 0;
  int32_t music_count = 0;
  int32_t mask_count = 0;
  int32_t seconds = 5;
  int32_t display_order = 0;
  int32_t image_table_size = 0;
  int32_t background_size = 0;
  int32_t background_uncompressed_size = 0;
  int32_t mask_table_size = 0;
  int32_t preview_size = 0;
  int32_t music_section_size = 0;
  int32_t banner_size = 0;
  int32_t item_data_size = 0;
  int32_t back_color1 = 0;
  int32_t back_color2 = 0;
  int32_t gradient_style = 0;
  int32_t background_picture_mode = 0;
  bool random_colors = false;
  bool random_gradient = false;
  bool background_per_item = false;
  int32_t stretch = 0;
  bool loop = true;
  bool mute = false;
  bool shuffle_melody = false;
  bool desktop_start = false;
  bool intro_item = false;
  bool play_one_random = false;
  bool exit_mouse_move = true;
  bool exit_mouse_button = true;
  bool exit_keyboard = true;
  bool hide_general_tab = false;
  bool hide_position_tab = false;
  bool hide_effects_tab = false;
  bool hide_sound_tab = false;
  bool hide_behavior_tab = false;
  int32_t effect_speed = 4;
  std::string background_ext;  // at most five characters

  friend bool operator==(const PayloadHeader&, const PayloadHeader&) = default;
};

// A record of the image table or of the music table.
struct MediaItem {
  int32_t start = 0;
  int32_t uncompressed_size = 0;
  int32_t stored_size = 0;
  std::string ext;  // at most five characters, dot included
  int32_t caption_position = 0;
  int32_t caption_color = 0;
  int32_t caption_margin = 0;
  int32_t caption_back_color = 0;
  std::string caption_font;  // at most 251 characters; empty = the default font
  int32_t caption_style = 0;
  int32_t caption_size = 0;
  std::string caption_text;  // at most 251 characters; empty = no caption
  bool caption_transparent = false;
  bool caption_multi_line = false;
  bool caption_shadow = false;
  int32_t item_seconds = 0;     // 0 or less: the header's seconds
  int32_t item_size_mode = -1;  // -1: the header's stretch
  int32_t mask_index = -1;      // negative: no mask

  friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

struct MaskItem {
  int32_t start = 0;
  int32_t uncompressed_size = 0;
  int32_t stored_size = 0;
  uint8_t mask_format = 0;  // 0 BMP, 1 PNG, anything else GIF

  friend bool operator==(const MaskItem&, const MaskItem&) = default;
};

// The sixteen strings, in stored order.
enum class ExtraString : int {
  kTitle = 0,
  kAuthor = 1,
  kWebsite = 2,
  kF1link = 10,
  kExitlink = 11,
  kBannerlink = 12,
  kReadme = 14,
  kEffect = 15,
};

struct ExtraData {
  std::array<std::string, kExtraStringCount> strings;

  std::string& operator[](ExtraString s) { return strings[static_cast<size_t>(s)]; }
  const std::string& operator[](ExtraString s) const { return strings[static_cast<size_t>(s)]; }
  friend bool operator==(const ExtraData&, const ExtraData&) = default;
};

// Name of string `index` (0..15) as the payload defines it; reserved ones
// are called "(reserved)".
std::string_view ExtraStringName(int index);

// --- Layout tables --------------------------------------------------------

enum class FieldKind : uint8_t {
  kInt32,      // signed 32-bit little-endian
  kBool8,      // one byte, non-zero = true
  kBool32,     // 32-bit word, non-zero = true
  kByte,       // one unsigned byte
  kExt,        // NUL-padded text, ends at the first NUL or the field's end
  kShortText,  // a length byte, then the text; a length past the field is clamped
  kReserved,   // not read; written as zeros
};

// One stored field of record R. Exactly one member pointer fits the kind.
template <class R>
struct Field {
  std::string_view name;
  uint16_t offset;
  uint16_t width;
  FieldKind kind;
  int32_t R::*int_member = nullptr;
  bool R::*bool_member = nullptr;
  uint8_t R::*byte_member = nullptr;
  std::string R::*text_member = nullptr;
};

template <class R>
constexpr Field<R> I32(std::string_view name, uint16_t offset, int32_t R::*m) {
  return {name, offset, 4, FieldKind::kInt32, m, nullptr, nullptr, nullptr};
}
template <class R>
constexpr Field<R> B8(std::string_view name, uint16_t offset, bool R::*m) {
  return {name, offset, 1, FieldKind::kBool8, nullptr, m, nullptr, nullptr};
}
template <class R>
constexpr Field<R> B32(std::string_view name, uint16_t offset, bool R::*m) {
  return {name, offset, 4, FieldKind::kBool32, nullptr, m, nullptr, nullptr};
}
template <class R>
constexpr Field<R> U8(std::string_view name, uint16_t offset, uint8_t R::*m) {
  return {name, offset, 1, FieldKind::kByte, nullptr, nullptr, m, nullptr};
}
template <class R>
constexpr Field<R> Ext(std::string_view name, uint16_t offset, std::string R::*m) {
  return {name, offset, kExtFieldSize, FieldKind::kExt, nullptr, nullptr, nullptr, m};
}
template <class R>
constexpr Field<R> Short(std::string_view name, uint16_t offset, std::string R::*m) {
  return {name, offset, kShortStringMax + 1, FieldKind::kShortText, nullptr, nullptr, nullptr, m};
}
template <class R>
constexpr Field<R> Gap(uint16_t offset, uint16_t width) {
  return {"(reserved)", offset, width, FieldKind::kReserved, nullptr, nullptr, nullptr, nullptr};
}

inline constexpr Field<PayloadHeader> kHeaderLayout[] = {
    I32("PayloadSize", 0, &PayloadHeader::payload_size),
    Gap<PayloadHeader>(4, 4),
    I32("ImageCount", 8, &PayloadHeader::image_count),
    I32("MusicCount", 12, &PayloadHeader::music_count),
    I32("MaskCount", 16, &PayloadHeader::mask_count),
    I32("Seconds", 20, &PayloadHeader::seconds),
    I32("DisplayOrder", 24, &PayloadHeader::display_order),
    I32("ImageTableSize", 28, &PayloadHeader::image_table_size),
    I32("BackgroundSize", 32, &PayloadHeader::background_size),
    I32("BackgroundUncompressedSize", 36, &PayloadHeader::background_uncompressed_size),
    I32("MaskTableSize", 40, &PayloadHeader::mask_table_size),
    I32("PreviewSize", 44, &PayloadHeader::preview_size),
    I32("MusicSectionSize", 48, &PayloadHeader::music_section_size),
    Gap<PayloadHeader>(52, 4),
    I32("BannerSize", 56, &PayloadHeader::banner_size),
    I32("ItemDataSize", 60, &PayloadHeader::item_data_size),
    I32("BackColor1", 64, &PayloadHeader::back_color1),
    I32("BackColor2", 68, &PayloadHeader::back_color2),
    I32("GradientStyle", 72, &PayloadHeader::gradient_style),
    I32("BackgroundPictureMode", 76, &PayloadHeader::background_picture_mode),
    B8("RandomColors", 80, &PayloadHeader::random_colors),
    B8("RandomGradient", 81, &PayloadHeader::random_gradient),
    B8("BackgroundPerItem", 82, &PayloadHeader::background_per_item),
    Gap<PayloadHeader>(83, 1),
    I32("Stretch", 84, &PayloadHeader::stretch),
    B8("Loop", 88, &PayloadHeader::loop),
    B8("Mute", 89, &PayloadHeader::mute),
    B8("ShuffleMelody", 90, &PayloadHeader::shuffle_melody),
    B8("DesktopStart", 91, &PayloadHeader::desktop_start),
    B8("IntroItem", 92, &PayloadHeader::intro_item),
    B8("PlayOneRandom", 93, &PayloadHeader::play_one_random),
    B8("ExitMouseMove", 94, &PayloadHeader::exit_mouse_move),
    B8("ExitMouseButton", 95, &PayloadHeader::exit_mouse_button),
    B8("ExitKeyboard", 96, &PayloadHeader::exit_keyboard),
    B8("HideGeneralTab", 97, &PayloadHeader::hide_general_tab),
    B8("HidePositionTab", 98, &PayloadHeader::hide_position_tab),
    B8("HideEffectsTab", 99, &PayloadHeader::hide_effects_tab),
    B8("HideSoundTab", 100, &PayloadHeader::hide_sound_tab),
    B8("HideBehaviorTab", 101, &PayloadHeader::hide_behavior_tab),
    Gap<PayloadHeader>(102, 2),
    I32("EffectSpeed", 104, &PayloadHeader::effect_speed),
    Ext("BackgroundExt", 108, &PayloadHeader::background_ext),
    Gap<PayloadHeader>(113, 7),
    Gap<PayloadHeader>(120, 44),
};

inline constexpr Field<MediaItem> kMediaItemLayout[] = {
    I32("Start", 0, &MediaItem::start),
    I32("UncompressedSize", 4, &MediaItem::uncompressed_size),
    I32("StoredSize", 8, &MediaItem::stored_size),
    Ext("Ext", 12, &MediaItem::ext),
    Gap<MediaItem>(17, 3),
    I32("CaptionPosition", 20, &MediaItem::caption_position),
    I32("CaptionColor", 24, &MediaItem::caption_color),
    I32("CaptionMargin", 28, &MediaItem::caption_margin),
    I32("CaptionBackColor", 32, &MediaItem::caption_back_color),
    Short("CaptionFont", 36, &MediaItem::caption_font),
    I32("CaptionStyle", 288, &MediaItem::caption_style),
    I32("CaptionSize", 292, &MediaItem::caption_size),
    Short("CaptionText", 296, &MediaItem::caption_text),
    B32("CaptionTransparent", 548, &MediaItem::caption_transparent),
    B32("CaptionMultiLine", 552, &MediaItem::caption_multi_line),
    B32("CaptionShadow", 556, &MediaItem::caption_shadow),
    I32("ItemSeconds", 560, &MediaItem::item_seconds),
    I32("ItemSizeMode", 564, &MediaItem::item_size_mode),
    I32("MaskIndex", 568, &MediaItem::mask_index),
};

inline constexpr Field<MaskItem> kMaskItemLayout[] = {
    I32("Start", 0, &MaskItem::start),
    I32("UncompressedSize", 4, &MaskItem::uncompressed_size),
    I32("StoredSize", 8, &MaskItem::stored_size),
    U8("MaskFormat", 12, &MaskItem::mask_format),
    Gap<MaskItem>(13, 3),
};

// True when the fields follow one another from offset 0 with no gap or
// overlap and end exactly at `size`.
template <class R, size_t N>
consteval bool CoversExactly(const Field<R> (&layout)[N], int64_t size) {
  int64_t next = 0;
  for (const auto& f : layout) {
    if (f.offset != next || f.width == 0) return false;
    next += f.width;
  }
  return next == size;
}
static_assert(CoversExactly(kHeaderLayout, kHeaderSize));
static_assert(CoversExactly(kMediaItemLayout, kMediaItemSize));
static_assert(CoversExactly(kMaskItemLayout, kMaskItemSize));

// Offset of the named field; a wrong name or width does not compile.
template <class R, size_t N>
consteval uint16_t OffsetOf(const Field<R> (&layout)[N], std::string_view name, uint16_t width) {
  for (const auto& f : layout)
    if (f.name == name) return f.width == width ? f.offset : throw "field width differs";
  throw "no such field";
}
static_assert(OffsetOf(kHeaderLayout, "ItemDataSize", 4) == 60);
static_assert(OffsetOf(kHeaderLayout, "EffectSpeed", 4) == 104);
static_assert(OffsetOf(kHeaderLayout, "BackgroundExt", 5) == 108);
static_assert(OffsetOf(kMediaItemLayout, "CaptionText", 252) == 296);
static_assert(OffsetOf(kMediaItemLayout, "MaskIndex", 4) == 568);
static_assert(OffsetOf(kMaskItemLayout, "MaskFormat", 1) == 12);

// --- Coding ---------------------------------------------------------------
// Decoding accepts any bytes: a short string's length byte past its field is
// clamped, an extension stops at its first NUL. Encoding throws
// std::length_error for a text longer than its field.

using HeaderBytes = std::array<uint8_t, kHeaderSize>;
using MediaItemBytes = std::array<uint8_t, kMediaItemSize>;
using MaskItemBytes = std::array<uint8_t, kMaskItemSize>;

PayloadHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> bytes);
MediaItem DecodeMediaItem(std::span<const uint8_t, kMediaItemSize> bytes);
MaskItem DecodeMaskItem(std::span<const uint8_t, kMaskItemSize> bytes);

HeaderBytes EncodeHeader(const PayloadHeader& header);
MediaItemBytes EncodeMediaItem(const MediaItem& item);
MaskItemBytes EncodeMaskItem(const MaskItem& item);

// Little-endian helpers for byte buffers.
int32_t LoadI32(const uint8_t* p);
uint16_t LoadU16(const uint8_t* p);
void StoreI32(uint8_t* p, int32_t v);
void StoreU16(uint8_t* p, uint16_t v);

// The text of an extension field: up to the first NUL, at most five characters.
std::string ExtFieldText(std::span<const uint8_t> field);

}  // namespace lf
