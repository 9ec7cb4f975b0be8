/*
 * Checks WritePayload, which appends a payload after a copy of a program image. The written file
 * is read back through ReadPayloadFile and compared field by field, including exact offsets for a
 * worked layout. Specs the format cannot hold must throw PayloadWriteError and leave no output
 * file. A progress callback must be called once per written item.
 */
#include "payload/writer.h"

#include <gtest/gtest.h>

#include "payload/payload_fixture.h"
#include "payload/reader.h"
#include "support/test_files.h"

namespace lf {
namespace {

using test::Bytes;
using test::Pattern;

// The layout of the documented example: a program image of 1,000,000 bytes,
// two items, one mask, a preview, no banner, a background, one track, and
// strings of 40 bytes.
TEST(PayloadWriter, ReproducesTheWorkedExampleExactly) {
  test::ScratchDir dir;
  const auto program = dir / "player.exe";
  test::WriteFileBytes(program, Pattern(1'000'000, 1));

  PayloadSpec spec;
  PayloadSpec::Media picture;
  picture.record.ext = ".JPG";
  picture.data = ItemData::Stored(Pattern(30'000, 2), 40'000);
  PayloadSpec::Media clip;
  clip.record.ext = ".MPEG";
  clip.data = ItemData::Stored(Pattern(200'000, 3), 250'000);
  spec.images = {picture, clip};
  PayloadSpec::Mask mask;
  mask.data = ItemData::Stored(Pattern(1'000, 4), 3'000);
  spec.masks = {mask};
  spec.preview = ItemData::FromBytes(Pattern(5'000, 5));
  spec.background = ItemData::Stored(Pattern(12'000, 6), 20'000);
  spec.header.background_ext = ".BMP";
  PayloadSpec::Media track;
  track.record.ext = ".WAV";
  track.data = ItemData::Stored(Pattern(300'000, 7), 310'000);
  spec.music = {track};
  spec.extra[ExtraString::kTitle] = "Title";
  spec.extra[ExtraString::kEffect] = "\x01\x02\x03";

  const auto saver = dir / "example.scr";
  const PayloadLayout written = WritePayload(program, saver, spec);
  const Payload p = ReadPayloadFile(saver);
  EXPECT_EQ(written, p.layout);

  // Traced: 1,000,000 program bytes, 231,000 item data (30,000 + 200,000 image bytes + 1,000 mask
  // bytes), 5,000 preview, 1,144 image table, 16 mask table, 12,000 background, 300,572 music (a
  // 572-byte track record + 300,000 data), 40 extra, 164 header and 10 marker bytes add up to
  // 1,549,946.
  EXPECT_EQ(std::filesystem::file_size(saver), 1'549'946u);
  const PayloadHeader& h = p.header;
  EXPECT_EQ(h.item_data_size, 231'000);
  EXPECT_EQ(h.preview_size, 5'000);
  EXPECT_EQ(h.banner_size, 0);
  // Two image records of 572 bytes each make 1,144.
  EXPECT_EQ(h.image_table_size, 1'144);
  EXPECT_EQ(h.mask_table_size, 16);
  EXPECT_EQ(h.background_size, 12'000);
  EXPECT_EQ(h.music_section_size, 300'572);
  // payload_size counts everything after the program image: 1,549,946 − 1,000,000.
  EXPECT_EQ(h.payload_size, 549'946);

  const PayloadLayout& at = p.layout;
  EXPECT_EQ(at.file_length, 1'549'946);
  EXPECT_EQ(at.payload_start, 1'000'000);
  EXPECT_EQ(at.preview, 1'231'000);
  EXPECT_EQ(at.image_table, 1'236'000);
  EXPECT_EQ(at.mask_table, 1'237'144);
  EXPECT_EQ(at.background, 1'237'160);
  EXPECT_EQ(at.music, 1'249'160);
  EXPECT_EQ(at.extra_data, 1'549'732);
  EXPECT_EQ(at.header, 1'549'772);
  EXPECT_EQ(at.marker, 1'549'936);

  // Item starts are relative: images and masks from the start of item data, music from the start
  // of the music section, past its 572-byte record table.
  EXPECT_EQ(p.images[0].start, 0);
  EXPECT_EQ(p.images[1].start, 30'000);
  EXPECT_EQ(p.masks[0].start, 230'000);
  EXPECT_EQ(p.music[0].start, 572);
  // ItemLocation holds the absolute offset, the stored size and the uncompressed size given to
  // Stored; e.g. image 1 sits at 1,000,000 + 30,000. Data from FromBytes has uncompressed size 0,
  // as the preview shows.
  EXPECT_EQ(p.ImageLocation(0), (ItemLocation{1'000'000, 30'000, 40'000}));
  EXPECT_EQ(p.ImageLocation(1), (ItemLocation{1'030'000, 200'000, 250'000}));
  EXPECT_EQ(p.MaskLocation(0), (ItemLocation{1'230'000, 1'000, 3'000}));
  // 1,249,160 (music section) + 572 (its one record) = 1,249,732.
  EXPECT_EQ(p.MusicLocation(0), (ItemLocation{1'249'732, 300'000, 310'000}));
  EXPECT_EQ(p.BackgroundLocation(), (ItemLocation{1'237'160, 12'000, 20'000}));
  EXPECT_EQ(p.PreviewLocation(), (ItemLocation{1'231'000, 5'000, 0}));

  // The program image is untouched and the stored bytes are where the tables say.
  const auto file = test::ReadFileBytes(saver);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 1'000'000, Pattern(1'000'000, 1).begin()));
  const auto clip_bytes = Pattern(200'000, 3);
  EXPECT_TRUE(std::equal(clip_bytes.begin(), clip_bytes.end(), file.begin() + 1'030'000));
  const auto track_bytes = Pattern(300'000, 7);
  EXPECT_TRUE(std::equal(track_bytes.begin(), track_bytes.end(), file.begin() + 1'249'732));
  EXPECT_EQ(std::string(file.end() - 10, file.end()), "Lumaframer");
}

TEST(PayloadWriter, EverythingWrittenReadsBack) {
  test::ScratchDir dir;
  PayloadSpec spec = test::SmallSpec();
  spec.header.hide_effects_tab = true;
  spec.header.back_color2 = 0x00123456;
  spec.banner = ItemData::FromBytes(Bytes("banner"));
  spec.extra[ExtraString::kExitlink] = "https://example.org/bye";
  const Payload p = ReadPayloadFile(test::WriteSaver(dir.path(), spec));

  EXPECT_EQ(p.extra, spec.extra);
  EXPECT_TRUE(p.header.hide_effects_tab);
  EXPECT_EQ(p.header.back_color2, 0x00123456);
  EXPECT_EQ(p.header.seconds, 7);
  EXPECT_EQ(p.header.banner_size, 6);
  EXPECT_EQ(p.header.background_ext, ".png");
  ASSERT_EQ(p.images.size(), 2u);
  EXPECT_EQ(p.images[0].caption_text, "First");
  EXPECT_EQ(p.images[0].mask_index, 0);
  EXPECT_EQ(p.images[1].ext, ".MPEG");
  EXPECT_EQ(p.images[0].uncompressed_size, 5000);
  ASSERT_EQ(p.masks.size(), 1u);
  EXPECT_EQ(p.masks[0].mask_format, 1);
  ASSERT_EQ(p.music.size(), 2u);
  EXPECT_EQ(p.music[1].ext, ".mid");
  // With two tracks the record table is 2 × 572 bytes, so the first track's data starts right
  // after it.
  EXPECT_EQ(p.music[0].start, 2 * 572);
}

TEST(PayloadWriter, RefusesWhatTheFormatCannotHoldAndLeavesNothing) {
  test::ScratchDir dir;
  const auto program = dir / "player.exe";
  test::WriteFileBytes(program, Bytes("MZ"));
  const auto saver = dir / "out.scr";

  PayloadSpec long_title;
  long_title.extra[ExtraString::kTitle] = std::string(65'536, 't');
  PayloadSpec long_caption;
  PayloadSpec::Media m;
  m.record.ext = ".jpg";
  m.record.caption_text = std::string(252, 'c');
  m.data = ItemData::FromBytes(Bytes("x"));
  long_caption.images = {m};
  PayloadSpec missing_file;
  m.record.caption_text.clear();
  m.data = ItemData::FromFile(dir / "nowhere.jpg");
  missing_file.images = {m};

  // Each bad spec (a title of 65,536 bytes, a 252-byte caption, an image file that does not exist)
  // must throw and leave no partial saver behind.
  for (const PayloadSpec* spec : {&long_title, &long_caption, &missing_file}) {
    EXPECT_THROW(WritePayload(program, saver, *spec), PayloadWriteError);
    EXPECT_FALSE(std::filesystem::exists(saver));
  }
  // Only the program remains: the failed writes left no other file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // only the program
  // Writing onto the program itself is refused, and the program's bytes stay as they were.
  EXPECT_THROW(WritePayload(program, program, PayloadSpec{}), PayloadWriteError);
  EXPECT_EQ(test::ReadFileBytes(program), Bytes("MZ"));
}

TEST(PayloadWriter, ReportsProgressForEveryItem) {
  test::ScratchDir dir;
  const auto program = dir / "player.exe";
  test::WriteFileBytes(program, Bytes("MZ"));
  std::vector<std::string> labels;
  size_t total = 0;
  WritePayload(program, dir / "out.scr", test::SmallSpec(), [&](const WriteProgress& w) {
    labels.push_back(w.label);
    total = w.total;
  });
  // The program, two pictures, a mask, the preview, the background, two tracks.
  EXPECT_EQ(total, 8u);
  ASSERT_EQ(labels.size(), 8u);
  // labels[0] is the program; the pictures follow it.
  EXPECT_EQ(labels[1], "a.jpg");
  EXPECT_EQ(labels.back(), "two.mid");
}

}  // namespace
}  // namespace lf
