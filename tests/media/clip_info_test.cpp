#include "media/clip_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lf {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The start of an AVI: RIFF header, a JUNK chunk (odd-sized, padded), then
// LIST hdrl with its avih.
std::vector<uint8_t> AviHead(uint32_t us_per_frame, uint32_t frames, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  Tag(out, "RIFF");
  Put32(out, 100000);
  Tag(out, "AVI ");
  Tag(out, "JUNK");
  Put32(out, 3);
  Put32(out, 0x00030201);  // three bytes and the pad
  Tag(out, "LIST");
  Put32(out, 4 + 8 + 56);
  Tag(out, "hdrl");
  Tag(out, "avih");
  Put32(out, 56);
  const uint32_t fields[14] = {us_per_frame, 0, 0, 0x10, frames, 0, 1, 0, width, height, 0, 0, 0, 0};
  for (uint32_t f : fields) Put32(out, f);
  return out;
}

TEST(ReadClipInfo, AnAvisSizeAndDurationFromItsMainHeader) {
  const auto info = ReadClipInfo(AviHead(40000, 50, 64, 48));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->format, "AVI");
  EXPECT_EQ(info->width, 64);
  EXPECT_EQ(info->height, 48);
  EXPECT_EQ(info->duration_ms, 2000u);
}

TEST(ReadClipInfo, AnMpegStreamsSizeWithoutADuration) {
  // A pack header first, then the sequence header of 320 x 240.
  const std::vector<uint8_t> head = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0, 0, 1, 0xB3, 0x14, 0x00, 0xF0, 0x13};
  const auto info = ReadClipInfo(head);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->format, "MPEG");
  EXPECT_EQ(info->width, 320);
  EXPECT_EQ(info->height, 240);
  EXPECT_FALSE(info->duration_ms.has_value());
}

TEST(ReadClipInfo, NothingFromWhatIsNotAWholeHeader) {
  const std::vector<uint8_t> avi = AviHead(40000, 50, 64, 48);
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      std::vector<uint8_t>(avi.begin(), avi.begin() + 60),  // cut inside avih
      AviHead(40000, 50, 0, 48),                            // no width
      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
      {0, 0, 1, 0xB3, 0x14},  // a sequence header cut short
  };
  for (const auto& head : cases) EXPECT_FALSE(ReadClipInfo(head).has_value()) << head.size() << " bytes";
}

}  // namespace
}  // namespace lf
