/*
 * Tests the text report InspectSaver prints and the files ExtractAll writes, using a small screen
 * saver built from SmallSpec whose item bytes are known. Damage cases copy the saver's bytes,
 * change them at offsets taken from the reader's Payload (header, image table, item positions,
 * preview), and write them back. Each case then checks that the report names the problem, that
 * ok() is false, and whether the payload was still readable. ExtractAll is checked to inflate all
 * seven items under numbered names, and to refuse an item whose extension would lead out of the
 * output folder without writing anywhere else.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "author/extract_all.h"
#include "author/inspect.h"
#include "payload/payload_fixture.h"
#include "payload/reader.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A small screen saver whose picture, mask, track and background contents are known.
struct Saver {
  // `contents` receives SmallSpec's item bytes in the order ExtractAll's test indexes them: two
  // pictures, the mask, the background and two tracks.
  Saver() {
    PayloadSpec spec = test::SmallSpec(&contents);
    spec.images[1].record.ext = ".jpg";  // SmallSpec's clip as a second picture
    path = test::WriteSaver(dir.path(), spec);
    bytes = test::ReadFileBytes(path);
    payload = ReadPayloadFile(path);
  }
  test::ScratchDir dir;
  std::vector<std::vector<uint8_t>> contents;
  fs::path path;
  // The undamaged file; damage cases copy it and write the copy back over `path`.
  Bytes bytes;
  Payload payload;
};

TEST(Inspect, ASoundScreenSaverIsOk) {
  Saver s;
  std::ostringstream out;
  const InspectResult r = InspectSaver(s.path, out);
  EXPECT_TRUE(r.ok()) << out.str();
  EXPECT_EQ(r.warnings, 0) << out.str();
  const std::string text = out.str();
  for (const char* expected : {"Title       \"Small\"", "Effect      3 effects: 1 5 116", "images (2):",
                               "caption \"First\"", "masks (1):", "music (2):", "result: ok"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // How much of the file is the player and how much the payload.
  const PayloadLayout& at = s.payload.layout;
  // The player is the bytes before `payload_start`, and the payload is the rest. For example, a
  // 5000-byte file with `payload_start` 300 must report 300 and 4700.
  for (const std::string& expected :
       {"length: " + std::to_string(s.bytes.size()) + " bytes",
        "  player " + std::to_string(at.payload_start) + " bytes",
        "  payload " + std::to_string(s.bytes.size() - static_cast<size_t>(at.payload_start)) + " bytes"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Image 0 becomes the sample AVI, and image 1 keeps SmallSpec's headerless clip bytes. That clip
// is the test's one expected warning, and the report must still be ok.
TEST(Inspect, NamesClipAndTrackKindsWithWhatAClipsHeaderSays) {
  test::ScratchDir dir;
  PayloadSpec spec = test::SmallSpec();
  // The sample clip, and a clip whose first bytes hold no header the player reads.
  spec.images[0].record.ext = ".AVI";
  spec.images[0].record.mask_index = -1;
  spec.images[0].data =
      ItemData::FromFile(std::filesystem::path(LF_SAMPLES_DIR) / "pictures" / "05-bounce.avi");
  std::ostringstream out;
  const InspectResult r = InspectSaver(test::WriteSaver(dir.path(), spec), out);
  const std::string text = out.str();
  EXPECT_TRUE(r.ok()) << text;
  EXPECT_EQ(r.warnings, 1) << text;
  // The size and duration line comes from the sample AVI's own header.
  for (const char* expected : {"AVI video clip", "      AVI clip, 160 x 120, 2.0 s", "MPEG video clip",
                               "image 1: no AVI or MPEG header", "WAV sound", "MIDI sequence"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(Inspect, DamageIsReportedNeverThrown) {
  struct Case {
    std::string what;
    std::function<void(Bytes&, const Payload&)> damage;
    std::string message;
    bool readable;
  };
  // Offset of image record i: the table start plus i records of 572 bytes, so record 1 of a table
  // at 1000 starts at 1572. The cases below write at +0, the extension from +12, and +568, the
  // record's last four bytes.
  auto record = [](const Payload& p, size_t i) { return static_cast<size_t>(p.layout.image_table) + i * 572; };
  const Case cases[] = {
      {"no payload", [](Bytes& b, const Payload&) { b.resize(100); }, "no payload", false},
      {"negative count",
       [](Bytes& b, const Payload& p) { StoreI32(&b[static_cast<size_t>(p.layout.header) + 8], -1); },
       "ImageCount is negative", false},
      {"damaged stream",
       [](Bytes& b, const Payload& p) {
         // Flips bytes 2 to 59 of the first picture's stream and leaves its first two bytes as
         // they were; the report is expected to blame image 0 while the payload stays readable.
         for (size_t k = 2; k < 60; ++k) b[static_cast<size_t>(p.ImageLocation(0).position) + k] ^= 0xA5;
       },
       "image 0: ", true},
      {"item past the end", [&](Bytes& b, const Payload& p) { StoreI32(&b[record(p, 1)], INT32_MAX); },
       "image 1: the item's", true},
      {"unsafe extension", [&](Bytes& b, const Payload& p) { b[record(p, 0) + 13] = '\\'; },
       "cannot be part of a file name", true},
      {"missing mask", [&](Bytes& b, const Payload& p) { StoreI32(&b[record(p, 0) + 568], 3); },
       "image 0: mask 3 does not exist", true},
      {"effect code 0",
       [](Bytes& b, const Payload& p) { b[static_cast<size_t>(p.layout.extra_data_end) - 1] = 0; },
       "Effect string holds a code outside", true},
      {"preview not a bitmap", [](Bytes& b, const Payload& p) { b[static_cast<size_t>(p.layout.preview)] = 'X'; },
       "preview: not a Windows bitmap", true},
  };
  // A fresh Saver per case keeps one case's damage out of the next.
  for (const auto& c : cases) {
    Saver s;
    Bytes bytes = s.bytes;
    c.damage(bytes, s.payload);
    test::WriteFileBytes(s.path, bytes);
    std::ostringstream out;
    const InspectResult r = InspectSaver(s.path, out);
    EXPECT_FALSE(r.ok()) << c.what;
    // The first two cases make the payload unreadable as a whole; the rest damage a single item or
    // field, and reading goes on.
    EXPECT_EQ(r.readable, c.readable) << c.what;
    EXPECT_NE(out.str().find(c.message), std::string::npos) << c.what << "\n" << out.str();
  }
}

TEST(Inspect, StreamsThatDisagreeWithTheirRecordAreWarnings) {
  Saver s;
  Bytes bytes = s.bytes;
  const size_t record = static_cast<size_t>(s.payload.layout.image_table);
  // Offset +4 of the first record holds the recorded size, which is smaller here than what the
  // stream inflates to.
  StoreI32(&bytes[record + 4], 10);  // the picture is recorded as 10 bytes
  test::WriteFileBytes(s.path, bytes);
  std::ostringstream out;
  const InspectResult r = InspectSaver(s.path, out);
  EXPECT_TRUE(r.ok()) << out.str();
  EXPECT_EQ(r.warnings, 1);
  EXPECT_NE(out.str().find("holds more than the recorded 10 bytes"), std::string::npos) << out.str();
}

// Expected names number items from 01 and take each item's extension. The seven files are two
// images, one mask, the background, two tracks and the preview.
TEST(ExtractAll, WritesEveryItemInflatedUnderNamesOfItsOwn) {
  Saver s;
  const auto folder = s.dir / "out";
  std::ostringstream out;
  const ExtractAllResult r = ExtractAll(s.path, folder, out);
  EXPECT_EQ(r.failed, 0) << out.str();
  EXPECT_EQ(test::ReadFileBytes(folder / "image-01.jpg"), s.contents[0]);
  EXPECT_EQ(test::ReadFileBytes(folder / "image-02.jpg"), s.contents[1]);
  EXPECT_EQ(test::ReadFileBytes(folder / "mask-01.png"), s.contents[2]);
  EXPECT_EQ(test::ReadFileBytes(folder / "background.png"), s.contents[3]);
  EXPECT_EQ(test::ReadFileBytes(folder / "track-01.wav"), s.contents[4]);
  EXPECT_EQ(test::ReadFileBytes(folder / "track-02.mid"), s.contents[5]);
  EXPECT_EQ(test::ReadFileBytes(folder / "preview.bmp"), test::Bytes("BM preview bytes"));
  EXPECT_EQ(r.written.size(), 7u);
}

TEST(ExtractAll, AHostileItemFailsAloneAndWritesNothingElsewhere) {
  Saver s;
  Bytes bytes = s.bytes;
  const size_t record = static_cast<size_t>(s.payload.layout.image_table);
  const char ext[5] = {'.', '.', '/', '.', '.'};
  // The five extension bytes starting at +12 become "../..", which points outside the output
  // folder. That item alone must fail, and the other six must still be written.
  std::copy(ext, ext + 5, bytes.begin() + static_cast<ptrdiff_t>(record + 12));
  test::WriteFileBytes(s.path, bytes);
  const auto folder = s.dir / "out";
  std::ostringstream out;
  const ExtractAllResult r = ExtractAll(s.path, folder, out);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.written.size(), 6u);
  EXPECT_NE(out.str().find("image-01: FAILED: refused"), std::string::npos) << out.str();
  // The scratch folder holds the program, the screen saver and the output folder only.
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir.path()), {}), 3);
}

}  // namespace
}  // namespace lf::author
