/*
 * Checks the fixed-size byte records of the payload: header, media item and mask item encoders and
 * decoders, where each field lands and in which byte order, how over-long short-string lengths and
 * five-byte extension fields decode, which texts encoding refuses, and the names of the extra
 * strings.
 */
#include "payload/records.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lf {
namespace {

PayloadHeader DistinctHeader() {
  PayloadHeader h;
  // Integer fields get 1000, -1001, 1002 and so on, so a swapped or misplaced field breaks the
  // round trip; entries without an integer member are skipped.
  int32_t v = 1000;
  for (const auto& f : kHeaderLayout) {
    if (f.int_member) h.*f.int_member = (v % 2 ? -v : v);
    ++v;
  }
  h.random_colors = true;
  h.background_per_item = true;
  h.loop = false;
  h.desktop_start = true;
  h.play_one_random = true;
  h.exit_mouse_button = false;
  h.hide_sound_tab = true;
  h.background_ext = ".JPEG";
  return h;
}

TEST(Records, HeaderRoundTripsAndKeepsReservedBytesZero) {
  const PayloadHeader h = DistinctHeader();
  const HeaderBytes bytes = EncodeHeader(h);
  EXPECT_EQ(DecodeHeader(bytes), h);
  // Reserved spans must encode as zeros whatever the header holds.
  for (const auto& f : kHeaderLayout) {
    if (f.kind != FieldKind::kReserved) continue;
    for (int i = 0; i < f.width; ++i) EXPECT_EQ(bytes[f.offset + i], 0) << "offset " << f.offset + i;
  }
}

TEST(Records, FieldsLandAtTheirOffsetsLittleEndian) {
  PayloadHeader h;
  h.payload_size = 0x01020304;
  h.item_data_size = -2;
  h.effect_speed = 10;
  h.hide_behavior_tab = true;
  h.background_ext = ".BMP";
  const HeaderBytes hb = EncodeHeader(h);
  // 0x01020304 lands low byte first at 0 to 3; -2 is 0xFFFFFFFE, placing ItemDataSize at 60 to 63.
  EXPECT_EQ(hb[0], 0x04);
  EXPECT_EQ(hb[3], 0x01);
  EXPECT_EQ(hb[60], 0xFE);
  EXPECT_EQ(hb[63], 0xFF);
  EXPECT_EQ(hb[104], 10);
  EXPECT_EQ(hb[101], 1);
  // The background extension sits at 108, a NUL after its four characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&hb[108]), 5), std::string(".BMP\0", 5));

  MediaItem m;
  m.start = 30000;
  m.ext = ".MPEG";
  m.caption_text = "Hi";
  m.caption_shadow = true;
  m.mask_index = -1;
  const MediaItemBytes mb = EncodeMediaItem(m);
  EXPECT_EQ(LoadI32(&mb[0]), 30000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&mb[12]), 5), ".MPEG");  // five letters, no NUL
  EXPECT_EQ(mb[17], 0);
  // A short string's length is its first byte: 2 at 296, the text from 297.
  EXPECT_EQ(mb[296], 2);
  EXPECT_EQ(mb[297], 'H');
  // The true caption_shadow is a 32-bit 1 at 556; mask_index -1 sits at 568.
  EXPECT_EQ(LoadI32(&mb[556]), 1);
  EXPECT_EQ(LoadI32(&mb[568]), -1);
  EXPECT_EQ(DecodeMediaItem(mb), m);

  MaskItem k{1, 2, 3, 7};
  const MaskItemBytes kb = EncodeMaskItem(k);
  EXPECT_EQ(kb[12], 7);
  EXPECT_EQ(kb[13] | kb[14] | kb[15], 0);
  EXPECT_EQ(DecodeMaskItem(kb), k);
}

TEST(Records, ShortStringLengthPastTheFieldIsClamped) {
  // 251 fills the field exactly and 252 to 255 must clamp to it; the caption is filled with x, and
  // the font's length byte at 36 is set the same over zero bytes.
  for (int length : {251, 252, 253, 254, 255}) {
    MediaItemBytes b{};
    b[296] = static_cast<uint8_t>(length);
    for (int i = 1; i < 252; ++i) b[296 + i] = 'x';
    b[36] = static_cast<uint8_t>(length);
    const MediaItem m = DecodeMediaItem(b);
    EXPECT_EQ(m.caption_text.size(), 251u) << length;
    EXPECT_EQ(m.caption_font.size(), 251u) << length;
    // The clamped font does not swallow CaptionStyle, the next field.
    EXPECT_EQ(m.caption_style, 0) << length;
  }
}

TEST(Records, ExtensionFieldEndsAtNulOrAfterFiveCharacters) {
  struct Case {
    std::string field;
    std::string text;
  };
  // The field is five bytes at 12 and text stops at the first NUL, so a leading NUL gives an empty
  // extension and a middle one drops the rest.
  const Case cases[] = {
      {std::string(".BMP\0", 5), ".BMP"},
      {".MPEG", ".MPEG"},
      {std::string(".J\0PG", 5), ".J"},
      {std::string("\0ABCD", 5), ""},
  };
  for (const auto& c : cases) {
    MediaItemBytes b{};
    std::copy(c.field.begin(), c.field.end(), b.begin() + 12);
    b[17] = 'Z';  // padding after the field never joins the text
    EXPECT_EQ(DecodeMediaItem(b).ext, c.text);
  }
}

TEST(Records, EncodingRefusesTextsLongerThanTheirField) {
  MediaItem m;
  m.caption_text = std::string(252, 'a');
  // 252 characters is one more than a short string holds; 251 fits.
  EXPECT_THROW(EncodeMediaItem(m), std::length_error);
  m.caption_text = std::string(251, 'a');
  EXPECT_NO_THROW(EncodeMediaItem(m));
  m.ext = ".TOOLONG";
  EXPECT_THROW(EncodeMediaItem(m), std::length_error);
  PayloadHeader h;
  h.background_ext = ".JPEG2";
  // ".TOOLONG" has eight characters and ".JPEG2" six, against five-character fields.
  EXPECT_THROW(EncodeHeader(h), std::length_error);
}

TEST(Records, ExtraStringNames) {
  EXPECT_EQ(ExtraStringName(0), "Title");
  EXPECT_EQ(ExtraStringName(11), "Exitlink");
  EXPECT_EQ(ExtraStringName(15), "Effect");
  // Index 4 has no name and reads as "(reserved)".
  EXPECT_EQ(ExtraStringName(4), "(reserved)");
}

}  // namespace
}  // namespace lf
