/*
 * Reads saver files built from SmallSpec or small variants and checks the reader's answers for a
 * file without payload, the trailer read alone, zero counts, a negative preview size, the
 * header-and-strings scope, the trace lines and the longest string. Several tests patch header
 * fields in the bytes and compare the new read with the earlier one.
 */
#include "payload/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/trace.h"
#include "payload/payload_fixture.h"
#include "support/test_files.h"

namespace lf {
namespace {

using Bytes = std::vector<uint8_t>;

// A name that kHeaderLayout does not list writes nothing.
void PatchHeader(Bytes& b, const PayloadLayout& at, std::string_view name, int32_t value) {
  for (const auto& f : kHeaderLayout)
    if (f.name == name) StoreI32(&b[static_cast<size_t>(at.header) + f.offset], value);
}

TEST(PayloadReader, AFileWithoutPayloadSaysSo) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "plain.exe", test::Pattern(5000, 1));
  try {
    ReadPayloadFile(dir / "plain.exe");
    FAIL() << "no error";
  } catch (const PayloadError& e) {
    EXPECT_NE(std::string(e.what()).find("no payload"), std::string::npos) << e.what();
  }
  const auto plain = test::Pattern(5000, 1);
  MemorySource source(plain);
  // Plain bytes give an empty optional from ReadTrailer, not an exception.
  EXPECT_FALSE(ReadTrailer(source).has_value());
  // A file that cannot be opened is not a damaged payload: it reaches the caller as it is.
  EXPECT_THROW(ReadPayloadFile(dir / "missing.exe"), SourceError);
}

TEST(PayloadReader, TrailerAloneGivesTheHeaderAndThePreview) {
  test::ScratchDir dir;
  const auto saver = test::WriteSaver(dir.path(), test::SmallSpec());
  const Payload full = ReadPayloadFile(saver);
  FileSource source(saver);
  const auto header = ReadTrailer(source);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(*header, full.header);
  // PreviewLocationOf needs only the header and the file size, and must agree with the full read.
  EXPECT_EQ(PreviewLocationOf(*header, source.size()), full.PreviewLocation());
  EXPECT_TRUE(full.HasPreview());
  EXPECT_TRUE(full.HasBackground());
}

TEST(PayloadReader, ACountOfZeroReadsNothingAndTheSectionsStayWhereTheSizesPutThem) {
  test::ScratchDir dir;
  Bytes b = test::ReadFileBytes(test::WriteSaver(dir.path(), test::SmallSpec()));
  MemorySource original(b);
  const Payload before = ReadPayload(original);
  // With both counts zero no records are read, yet the layout, computed from the sizes alone, is
  // unchanged, so music and strings are found at the same offsets.
  PatchHeader(b, before.layout, "ImageCount", 0);
  PatchHeader(b, before.layout, "MaskCount", 0);
  MemorySource patched(b);
  const Payload after = ReadPayload(patched);
  EXPECT_TRUE(after.images.empty());
  EXPECT_TRUE(after.masks.empty());
  EXPECT_EQ(after.layout, before.layout);
  EXPECT_EQ(after.music, before.music);
  EXPECT_EQ(after.extra, before.extra);
}

TEST(PayloadReader, APreviewSizeBelowZeroMeansNoPreview) {
  test::ScratchDir dir;
  PayloadSpec spec = test::SmallSpec();
  spec.preview.reset();
  Bytes b = test::ReadFileBytes(test::WriteSaver(dir.path(), spec));
  MemorySource original(b);
  const Payload before = ReadPayload(original);
  // The item data section claims 100 more bytes and the preview gives them back.
  PatchHeader(b, before.layout, "ItemDataSize", before.header.item_data_size + 100);
  // The sum stays the same, so the image table keeps its offset, and the negative preview size
  // reads as no preview rather than an error.
  PatchHeader(b, before.layout, "PreviewSize", -100);
  MemorySource patched(b);
  const Payload after = ReadPayload(patched);
  EXPECT_FALSE(after.HasPreview());
  EXPECT_EQ(after.layout.image_table, before.layout.image_table);
  EXPECT_EQ(after.images, before.images);
}

TEST(PayloadReader, ConfigurationScopeReadsNoTables) {
  test::ScratchDir dir;
  // Only the header and strings are filled: image_count still says 2 while the lists stay empty.
  const Payload p = ReadPayloadFile(test::WriteSaver(dir.path(), test::SmallSpec()), ReadScope::kHeaderAndStrings);
  EXPECT_EQ(p.extra[ExtraString::kTitle], "Small");
  EXPECT_EQ(p.header.image_count, 2);
  EXPECT_TRUE(p.images.empty());
  EXPECT_TRUE(p.music.empty());
}

TEST(PayloadReader, TracesWhereTheDataStartsAndTheMarkCheck) {
  test::ScratchDir dir;
  // A program of 4321 bytes puts the payload's start at 4321, which the first trace line reports.
  const auto saver = test::WriteSaver(dir.path(), test::SmallSpec(), 4321);
  std::vector<std::string> lines;
  auto old = SetTraceSink([&](std::string_view line) { lines.emplace_back(line); });
  ReadPayloadFile(saver);
  // The old sink goes back before any assertion, so a failed ASSERT cannot leave this lambda
  // writing into lines after it is gone.
  SetTraceSink(old);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Data start at 4321");
  EXPECT_EQ(lines[1], "Checking mark");
  EXPECT_EQ(lines[2], "ExtraData.Title=Small");
}

TEST(PayloadReader, LongestStringAndEmptyStrings) {
  test::ScratchDir dir;
  PayloadSpec spec;
  // 65535 is the largest length a two-byte length field holds.
  spec.extra[ExtraString::kReadme] = std::string(65535, 'r');
  const auto saver = test::WriteSaver(dir.path(), spec);
  const Payload p = ReadPayloadFile(saver);
  EXPECT_EQ(p.extra[ExtraString::kReadme].size(), 65535u);
  // The section is the text plus 32 bytes, room for sixteen two-byte lengths with the other
  // strings empty, and it ends where the header begins.
  EXPECT_EQ(p.layout.extra_data_end - p.layout.extra_data, 65535 + 32);
  EXPECT_EQ(p.layout.extra_data_end, p.layout.header);
}

}  // namespace
}  // namespace lf
