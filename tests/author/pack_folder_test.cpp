// Packing a folder as people's folders are: files whose content is not what
// their extension says, files that are no picture at all, and the progress
// of a long pack.

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <string>
#include <vector>

#include "author/pack.h"
#include "author/pack_report.h"
#include "author/picture_fixtures.h"
#include "author/png_write.h"
#include "payload/path_text.h"
#include "payload/reader.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;

Bytes WebpOf(const Bitmap32& b) {
  uint8_t* out = nullptr;
  const size_t size =
      WebPEncodeBGRA(reinterpret_cast<const uint8_t*>(b.bits()), b.width(), b.height(), b.width() * 4, 90, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// Five files whose content and extension disagree on purpose. Only "3 notes.png" holds no picture
// at all, so it alone is skipped. The WebP named .jpg and the PNG named .jpg are both kept,
// because the folder route classifies a file by its bytes.
TEST(PackFolder, ContentDecidesWhatAFileIsAndAFileThatIsNoPictureIsSkippedByName) {
  test::ScratchDir dir, work;
  const Bitmap32 picture = Pattern(24, 16, false);
  test::WriteFileBytes(dir / "1 photo.jpg", JpegOf(picture, TJSAMP_420));
  test::WriteFileBytes(dir / "2 from a messenger.jpg", WebpOf(picture));
  test::WriteFileBytes(dir / "3 notes.png", {'h', 'e', 'l', 'l', 'o'});
  test::WriteFileBytes(dir / "4 screenshot.jpg", EncodePng(picture, false));
  test::WriteFileBytes(dir / "5 photo.jpeg", JpegOf(picture, TJSAMP_444));
  std::vector<SkippedFile> skipped;
  // Passing a vector makes SpecFromFolder report each dropped file with its name and reason
  // instead of refusing the folder.
  const PayloadSpec spec = SpecFromFolder(dir.path(), {}, &skipped);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].name, "3 notes.png");
  EXPECT_NE(skipped[0].reason.find("not a picture or video clip"), std::string::npos) << skipped[0].reason;

  // The player only has to exist with these two bytes for PackSaver to use it here.
  test::WriteFileBytes(work / "player.exe", {'M', 'Z'});
  const PackResult r = PackSaver(spec, work / "player.exe", work / "saver");
  // The output is read back so the test checks what was actually stored, not what the spec
  // promised.
  const Payload p = ReadPayloadFile(r.output);
  ASSERT_EQ(p.images.size(), 4u);
  // The WebP is stored as a JPEG, as any WebP is; the PNG stays a PNG.
  const char* exts[] = {".jpg", ".jpg", ".png", ".jpeg"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.images[i].ext, exts[i]) << i;
  EXPECT_NE(PackSummary(spec, r, skipped.size()).find("; 1 file skipped"), std::string::npos)
      << PackSummary(spec, r, skipped.size());

  // A manifest stays strict: what it names must be what its extension says.
  const std::string manifest = R"({"items": ["2 from a messenger.jpg"]})";
  // The same WebP file that the folder route accepted is refused once a manifest names it as a
  // .jpg.
  try {
    CheckContentFiles(SpecFromManifestText(manifest, dir.path(), "m.json", {}));
    ADD_FAILURE() << "accepted";
  } catch (const PackError& e) {
    EXPECT_NE(std::string(e.what()).find("the content is not what its extension .jpg says"), std::string::npos)
        << e.what();
  }
}

// b.webp is a truncated copy, so storing it fails. Progress labels must already have named the
// player and a.webp in order. The work folder must hold only player.exe afterwards, showing that
// no half-written saver is left.
TEST(PackFolder, ProgressComesFromTheFirstItemAndAFailureLeavesNothingBehind) {
  test::ScratchDir dir, work;
  const Bytes webp = WebpOf(Pattern(24, 16, false));
  test::WriteFileBytes(dir / "a.webp", webp);
  // Only the first half of the encoded bytes is kept, which is enough to make the picture
  // unreadable.
  test::WriteFileBytes(dir / "b.webp", Bytes(webp.begin(), webp.begin() + static_cast<ptrdiff_t>(webp.size() / 2)));
  test::WriteFileBytes(work / "player.exe", {'M', 'Z'});
  std::vector<std::string> labels;
  PackListener listener;
  // Only each label's file name is recorded, so the expected list does not depend on the scratch
  // folder's path.
  listener.progress = [&](const PackProgress& p) {
    labels.push_back(PathText(PathFromText(p.label).filename()));
    EXPECT_LE(p.bytes_done, p.bytes_total);
  };
  try {
    PackSaver(SpecFromFolder(dir.path(), {}), work / "player.exe", work / "saver", listener);
    ADD_FAILURE() << "packed";
  } catch (const PackError& e) {
    EXPECT_NE(std::string(e.what()).find("b.webp: cannot store the picture"), std::string::npos) << e.what();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"player.exe", "a.webp", "b.webp"}));
  // Counting the entries of the work folder: 1 means the saver output was removed or never
  // created.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), {}), 1);  // the player alone
}

}  // namespace
}  // namespace lf::author
