/*
 * Exercises ExtractItem, which writes one item of a source file to a target path, either by
 * inflating a zlib stream at a position (compressed mode) or by copying a byte range (plain mode).
 * The fixture builds a source of 1234 leading bytes, one deflated stream and 500 trailing bytes,
 * so sizes can disagree with the stream on either side. Compressed mode raises ExtractError and
 * leaves any earlier target as it was, while plain mode reports nothing. Both modes replace a
 * target rather than writing through it. Cancellation of InflateStream, the single trace line per
 * call and the rule for item extensions are checked last.
 */
#include "payload/extract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/trace.h"
#include "payload/payload_fixture.h"
#include "support/cancel_tokens.h"
#include "support/test_files.h"

namespace lf {
namespace {

using test::Deflate;
using test::Pattern;
namespace fs = std::filesystem;

// A source file holding some leading bytes, then one zlib stream of
// `content`, then trailing bytes.
class ExtractItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = Pattern(150'000, 11);
    stream_ = Deflate(content_);
    std::vector<uint8_t> file = Pattern(1234, 12);
    // The stream starts right after the 1234 leading bytes, so `position_` is 1234.
    position_ = static_cast<int64_t>(file.size());
    file.insert(file.end(), stream_.begin(), stream_.end());
    const auto tail = Pattern(500, 13);
    file.insert(file.end(), tail.begin(), tail.end());
    source_bytes_ = file;
    test::WriteFileBytes(source(), file);
  }

  fs::path source() const { return dir_ / "saver.scr"; }
  fs::path target() const { return dir_ / "SSIMG.JPG"; }
  int64_t stored() const { return static_cast<int64_t>(stream_.size()); }
  int64_t size() const { return static_cast<int64_t>(content_.size()); }
  // Files in the folder besides the source.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path() != source()) names.push_back(e.path().filename().string());
    return names;
  }

  test::ScratchDir dir_;
  std::vector<uint8_t> content_, stream_, source_bytes_;
  int64_t position_ = 0;
};

TEST_F(ExtractItemTest, ExactSizeGivesTheStoredFileByteForByte) {
  ExtractItem(source(), target(), true, position_, stored(), size());
  EXPECT_EQ(test::ReadFileBytes(target()), content_);
  EXPECT_EQ(Others(), std::vector<std::string>{"SSIMG.JPG"});  // no temporary name left
}

TEST_F(ExtractItemTest, SizesThatDisagreeWithTheStreamAreNotReported) {
  struct Case {
    const char* what;
    int64_t stored_size;
    int64_t uncompressed_size;
    size_t expected_size;
  };
  // The second row reads 400 bytes past the stream into the 500-byte tail; the uncompressed size,
  // not the stored size, decides where output stops.
  const Case cases[] = {
      {"smaller uncompressed size cuts the file", stored(), 1000, 1000},
      {"bytes after the stream are ignored", stored() + 400, size(), content_.size()},
      {"larger uncompressed size gives what the stream holds", stored(), size() + 5000, content_.size()},
  };
  for (const auto& c : cases) {
    ExtractItem(source(), target(), true, position_, c.stored_size, c.uncompressed_size);
    const auto got = test::ReadFileBytes(target());
    ASSERT_EQ(got.size(), c.expected_size) << c.what;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), content_.begin())) << c.what;
  }
  // A stream cut short gives the part it held.
  ExtractItem(source(), target(), true, position_, stored() / 2, size());
  const auto half = test::ReadFileBytes(target());
  EXPECT_GT(half.size(), 0u);
  EXPECT_LT(half.size(), content_.size());
  EXPECT_TRUE(std::equal(half.begin(), half.end(), content_.begin()));
}

TEST_F(ExtractItemTest, CompressedFailuresRaiseAndWriteNothing) {
  test::WriteFileBytes(target(), test::Bytes("earlier"));
  struct Case {
    const char* what;
    int64_t position;
    int64_t stored_size;
    int64_t uncompressed_size;
    const char* message;
  };
  const int64_t length = static_cast<int64_t>(source_bytes_.size());
  // The 10-byte window at `length − 10` cannot hold 100 stored bytes; position 0 points at the
  // leading pattern, so zlib sees no valid header.
  const Case cases[] = {
      {"stored size 0", position_, 0, size(), "buffer error"},
      {"not a zlib stream", 0, 1000, size(), "data error"},
      {"past the end", length - 10, 100, size(), "outside the file"},
      {"negative position", -5, 100, size(), "outside the file"},
      {"negative stored size", position_, -1, size(), "outside the file"},
      {"negative uncompressed size", position_, stored(), -1, "refused"},
      {"more than 1 GiB", position_, stored(), kMaxUncompressedSize + 1, "refused"},
  };
  for (const auto& c : cases) {
    try {
      ExtractItem(source(), target(), true, c.position, c.stored_size, c.uncompressed_size);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ExtractError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    // Every failure must leave the earlier target unchanged and no temporary file beside it.
    EXPECT_EQ(test::ReadFileBytes(target()), test::Bytes("earlier")) << c.what;
    EXPECT_EQ(Others(), std::vector<std::string>{"SSIMG.JPG"}) << c.what;
  }
}

TEST_F(ExtractItemTest, DamageInsideTheStreamRaisesZlibsTextAndLeavesNoFile) {
  auto damaged = source_bytes_;
  // Sixty bytes from offset 200 inside the stream are flipped; the target did not exist before, so
  // afterwards the folder holds only the source.
  for (size_t i = 200; i < 260; ++i) damaged[static_cast<size_t>(position_) + i] ^= 0x5A;
  test::WriteFileBytes(source(), damaged);
  EXPECT_THROW(
      {
        try {
          ExtractItem(source(), target(), true, position_, stored(), size());
        } catch (const ExtractError& e) {
          EXPECT_NE(std::string(e.what()).find("error"), std::string::npos) << e.what();
          throw;
        }
      },
      ExtractError);
  EXPECT_TRUE(Others().empty());
}

TEST_F(ExtractItemTest, SecondExtractionToTheSameNameReplacesTheFirst) {
  ExtractItem(source(), target(), true, position_, stored(), size());
  ExtractItem(source(), target(), true, position_, stored(), 10);
  EXPECT_EQ(test::ReadFileBytes(target()).size(), 10u);
  // Plain mode ignores the uncompressed size; the 7-byte copy after a 20 000-byte one leaves
  // exactly 7 bytes, so nothing of the longer file survives.
  ExtractItem(source(), target(), false, 0, 20'000, 0);
  ExtractItem(source(), target(), false, 0, 7, 0);
  EXPECT_EQ(test::ReadFileBytes(target()), std::vector<uint8_t>(source_bytes_.begin(), source_bytes_.begin() + 7));
}

#ifndef _WIN32
// Someone who could write into the folder first leaves a link where an item
// goes: neither mode writes through it.
TEST_F(ExtractItemTest, ALinkInTheItemsPlaceIsReplacedNotWrittenThrough) {
  const std::vector<uint8_t> theirs = test::Bytes("someone else's file");
  for (const bool compressed : {true, false}) {
    test::WriteFileBytes(dir_ / "elsewhere", theirs);
    fs::remove(target());
    fs::create_symlink(dir_ / "elsewhere", target());
    // Plain mode copies 100 bytes from the start; either way the link's target keeps its bytes and
    // the new file is readable and writable by its owner only.
    ExtractItem(source(), target(), compressed, compressed ? position_ : 0, compressed ? stored() : 100, size());
    EXPECT_EQ(test::ReadFileBytes(dir_ / "elsewhere"), theirs) << compressed;
    EXPECT_FALSE(fs::is_symlink(target())) << compressed;
    EXPECT_EQ(fs::file_size(target()), compressed ? content_.size() : 100u) << compressed;
    EXPECT_EQ(fs::status(target()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
}
#endif

TEST_F(ExtractItemTest, PlainModeCopiesAndReportsNothing) {
  // In plain mode a stored size of 0 means everything from the position to the end.
  ExtractItem(source(), target(), false, 0, 0, 0);  // stored size 0: the whole source
  EXPECT_EQ(test::ReadFileBytes(target()), source_bytes_);

  ExtractItem(source(), target(), false, 100, 50, 0);
  EXPECT_EQ(test::ReadFileBytes(target()),
            std::vector<uint8_t>(source_bytes_.begin() + 100, source_bytes_.begin() + 150));

  // A position past the end: nothing reported, the target exists and is empty.
  EXPECT_NO_THROW(ExtractItem(source(), target(), false, 1'000'000, 50, 0));
  EXPECT_TRUE(fs::exists(target()));
  EXPECT_EQ(fs::file_size(target()), 0u);

  // A source that cannot be opened or a target that cannot be made: nothing reported.
  EXPECT_NO_THROW(ExtractItem(dir_ / "missing.scr", dir_ / "A.BMP", false, 0, 10, 0));
  EXPECT_FALSE(fs::exists(dir_ / "A.BMP"));
  EXPECT_NO_THROW(ExtractItem(source(), dir_ / "no" / "such" / "B.BMP", false, 0, 10, 0));
}

TEST_F(ExtractItemTest, MissingSourceOrTargetFolderRaisesInCompressedMode) {
  // The same two failures that plain mode passes over raise in compressed mode and leave no file.
  EXPECT_THROW(ExtractItem(dir_ / "missing.scr", target(), true, 0, 10, 10), ExtractError);
  EXPECT_THROW(ExtractItem(source(), dir_ / "no" / "such" / "C.BMP", true, position_, stored(), size()),
               ExtractError);
  EXPECT_TRUE(Others().empty());
}

TEST_F(ExtractItemTest, SendsOneTraceLinePerExtraction) {
  std::vector<std::string> lines;
  auto old = SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
  ExtractItem(source(), target(), false, 3, 4, 0);
  ExtractItem(source(), target(), true, position_, stored(), size());
  SetTraceSink(old);
  ASSERT_EQ(lines.size(), 2u);
  // Plain mode's line carries position and size; compressed mode's adds the uncompressed size.
  EXPECT_EQ(lines[0], "Loading from file, Position=3, Size=4");
  EXPECT_EQ(lines[1], "Loading from compressed stream, Position=" + std::to_string(position_) +
                          ", Size=" + std::to_string(stored()) + ", UncompressedSize=" + std::to_string(size()));
}

TEST_F(ExtractItemTest, InflationIsAbandonedBetweenPieces) {
  MemorySource in(source_bytes_);
  std::vector<uint8_t> out;
  const InflateSink keep = [&](std::span<const uint8_t> piece) { out.insert(out.end(), piece.begin(), piece.end()); };
  test::CountingToken clear;
  // With a token that never stops inflation, the whole content arrives and the token is consulted
  // at least once per piece of kInflatePiece bytes.
  InflateStream(in, position_, stored(), size(), keep, &clear);
  EXPECT_EQ(out, content_);
  EXPECT_GE(clear.looks(), content_.size() / kInflatePiece);

  out.clear();
  // A token built with 2 stops inflation after exactly one full piece has reached the sink, and
  // InflateStream throws Abandoned.
  test::CountingToken stop(2);
  EXPECT_THROW(InflateStream(in, position_, stored(), size(), keep, &stop), Abandoned);
  EXPECT_EQ(out.size(), kInflatePiece);
}

TEST(ItemExtension, OnlyADotAndOneToFourLettersOrDigitsMakeAName) {
  for (std::string_view ok : {".BMP", ".jpg", ".MPEG", ".a", ".7z", ".JFIF", ".Tif"}) {
    EXPECT_TRUE(IsSafeItemExtension(ok)) << ok;
    EXPECT_EQ(ItemFileName("SSIMG", ok), "SSIMG" + std::string(ok));
  }
  // Refused: no dot, a trailing or second dot, whitespace or control bytes, path separators and
  // colons, more than four characters, a byte outside ASCII and a leading space; ItemFileName
  // throws ExtractError for each.
  const std::string_view refused[] = {"",      ".",      "BMP",    ".BMP.",   ".BM ",    "..",    "../x",
                                      ".\\x",  "./x",    ".:",     ".C:",     ".a\tb",   ".ab\n", "CON",
                                      ".JPEG2", ".\xE9t", ".a.b",   ".bm\x7f", " .bmp"};
  for (std::string_view bad : refused) {
    EXPECT_FALSE(IsSafeItemExtension(bad)) << bad;
    EXPECT_THROW(ItemFileName("SSIMG", bad), ExtractError) << bad;
  }
}

}  // namespace
}  // namespace lf
