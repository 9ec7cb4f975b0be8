/*
 * Builds the inputs the payload tests share: repeatable byte patterns, a zlib helper, a small but
 * complete PayloadSpec, and a saver file. WriteSaver first writes a program file of pattern bytes,
 * then hands it with the spec to WritePayload, and tests compare what the reader returns with
 * SmallSpec's known contents.
 */
#include "payload/payload_fixture.h"

#include <zlib.h>

#include <stdexcept>

#include "support/test_files.h"

namespace lf::test {

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t x = seed * 2654435761u + 1;
  // For seed 2 and size 10, positions 0 to 2 and 7 to 9 hold 2 and positions 3 to 6 hold generated
  // bytes, since only i % 7 below 3 takes the seed.
  for (size_t i = 0; i < size; ++i) {
    // A 32-bit linear congruential step that wraps as unsigned arithmetic does; the seed was
    // multiplied in first so that nearby seeds start far apart.
    x = x * 1103515245u + 12345u;
    // Runs of repeated bytes keep it compressible.
    out[i] = (i % 7 < 3) ? static_cast<uint8_t>(seed) : static_cast<uint8_t>(x >> 24);
  }
  return out;
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> data) {
  // compressBound is the largest size compress2 can produce; compress2 lowers size to the bytes
  // written and the vector is trimmed to it, while any zlib error becomes a runtime_error.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("compress failed");
  out.resize(size);
  return out;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

PayloadSpec SmallSpec(std::vector<std::vector<uint8_t>>* contents) {
  PayloadSpec s;
  s.header.seconds = 7;
  s.header.effect_speed = 9;
  s.header.background_ext = ".png";
  s.extra[ExtraString::kTitle] = "Small";
  s.extra[ExtraString::kAuthor] = "Tests";
  s.extra[ExtraString::kEffect] = std::string("\x01\x05\x74", 3);

  // The order matches what contents promises: two pictures, the mask, the background, then two
  // tracks; the preview is built apart and is not returned.
  std::vector<std::vector<uint8_t>> data = {Pattern(5000, 1), Pattern(7000, 2), Pattern(900, 3),
                                            Pattern(4000, 4), Pattern(6000, 5), Pattern(100, 6)};
  PayloadSpec::Media a;
  a.record.ext = ".jpg";
  a.record.caption_text = "First";
  a.record.mask_index = 0;
  a.data = ItemData::FromBytes(data[0], "a.jpg");
  PayloadSpec::Media b;
  b.record.ext = ".MPEG";
  b.data = ItemData::FromBytes(data[1], "b.mpeg");
  s.images = {a, b};
  PayloadSpec::Mask m;
  m.record.mask_format = 1;
  m.data = ItemData::FromBytes(data[2], "mask.png");
  s.masks = {m};
  s.background = ItemData::FromBytes(data[3], "bg.png");
  s.preview = ItemData::FromBytes(Bytes("BM preview bytes"), "preview.bmp");
  PayloadSpec::Media t1;
  t1.record.ext = ".wav";
  t1.data = ItemData::FromBytes(data[4], "one.wav");
  PayloadSpec::Media t2;
  t2.record.ext = ".mid";
  t2.data = ItemData::FromBytes(data[5], "two.mid");
  s.music = {t1, t2};
  if (contents) *contents = data;
  return s;
}

std::filesystem::path WriteSaver(const std::filesystem::path& folder, const PayloadSpec& spec,
                                 size_t program_size) {
  // Both names are fixed, so a second call into the same folder targets the same two files.
  const auto program = folder / "player.exe";
  WriteFileBytes(program, Pattern(program_size, 99));
  const auto saver = folder / "small.scr";
  WritePayload(program, saver, spec);
  return saver;
}

}  // namespace lf::test
