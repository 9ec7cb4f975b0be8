// Hostile payloads: every one must end in a clean error, never a crash, a
// hang, a read outside the file or a file written outside the run's folder.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "payload/extract.h"
#include "payload/payload_fixture.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"
#include "support/test_files.h"

namespace lf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Mutation = std::function<void(Bytes&, const PayloadLayout&)>;

// A valid small screen saver, its bytes and its layout.
struct Base {
  // Members are built in declaration order, so dir exists before this body writes into it; the
  // payload read from the untouched file gives the layout offsets every mutation aims at.
  Base() {
    const auto saver = test::WriteSaver(dir.path(), test::SmallSpec());
    bytes = test::ReadFileBytes(saver);
    payload = ReadPayloadFile(saver);
  }
  test::ScratchDir dir;
  Bytes bytes;
  Payload payload;
};

// Built once, on first call, and shared by every test here; tests copy its bytes before changing
// them, so the shared copy stays as written.
const Base& TheBase() {
  static const Base base;
  return base;
}

// Finds the field by name in kHeaderLayout and rewrites its 32-bit value at the header offset plus
// the field offset; a name not in the table fails the test through FAIL() instead of leaving the
// bytes unchanged.
Mutation SetHeader(std::string_view name, std::function<int32_t(int32_t)> change) {
  return [name = std::string(name), change](Bytes& b, const PayloadLayout& at) {
    for (const auto& f : kHeaderLayout) {
      if (f.name != name) continue;
      uint8_t* p = &b[static_cast<size_t>(at.header) + f.offset];
      StoreI32(p, change(LoadI32(p)));
      return;
    }
    FAIL() << "no header field " << name;
  };
}

Mutation Set(std::string_view name, int32_t value) {
  return SetHeader(name, [value](int32_t) { return value; });
}

// The sum is taken in 64 bits and cut to 32, so it wraps: adding 1 to INT32_MAX gives INT32_MIN,
// and 2^30 added to 0x50000000 gives 0x90000000, which reads back negative.
Mutation Add(std::string_view name, int64_t delta) {
  return SetHeader(name, [delta](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v + delta)); });
}

// Truncates the file at the offset picked from the original layout.
Mutation CutAt(std::function<int64_t(const PayloadLayout&)> where) {
  return [where](Bytes& b, const PayloadLayout& at) { b.resize(static_cast<size_t>(where(at))); };
}

// Both parts see the original layout, not one recomputed after a.
Mutation Both(Mutation a, Mutation b) {
  return [a, b](Bytes& bytes, const PayloadLayout& at) {
    a(bytes, at);
    b(bytes, at);
  };
}

TEST(HostilePayload, DamagedStructureIsOneCleanError) {
  // Four shifts of 2^30 total 2^32, which is 0 in 32-bit arithmetic, so the wrapped sum of the
  // sizes is unchanged while each size is about a gigabyte off; +0x7FFF0000 and -0x7FFF0000 cancel
  // the same way.
  const int64_t k2_30 = int64_t{1} << 30;
  struct Case {
    std::string what;
    Mutation mutate;
  };
  // Each case damages one part of a valid file: truncation at each section boundary of the layout,
  // a changed marker byte, counts and sizes set to zero, negative, extreme or just-off values, and
  // string lengths that overrun their section.
  std::vector<Case> cases = {
      {"empty file", CutAt([](auto&) { return 0; })},
      {"173 bytes", [](Bytes& b, auto&) { b.assign(173, 0); }},
      {"cut at the payload start", CutAt([](auto& at) { return at.payload_start; })},
      {"cut at the preview", CutAt([](auto& at) { return at.preview; })},
      {"cut at the banner", CutAt([](auto& at) { return at.banner; })},
      {"cut at the image table", CutAt([](auto& at) { return at.image_table; })},
      {"cut at the mask table", CutAt([](auto& at) { return at.mask_table; })},
      {"cut at the background", CutAt([](auto& at) { return at.background; })},
      {"cut at the music section", CutAt([](auto& at) { return at.music; })},
      {"cut at the strings", CutAt([](auto& at) { return at.extra_data; })},
      {"cut at the header", CutAt([](auto& at) { return at.header; })},
      {"cut inside the header", CutAt([](auto& at) { return at.header + 80; })},
      {"cut at the marker", CutAt([](auto& at) { return at.marker; })},
      {"cut inside the marker", CutAt([](auto& at) { return at.marker + 5; })},
      {"last byte missing", CutAt([](auto& at) { return at.file_length - 1; })},
      {"wrong marker", [](Bytes& b, auto&) { b[b.size() - 10] = 'l'; }},
      {"PayloadSize 0", Set("PayloadSize", 0)},
      {"PayloadSize below the trailer", Set("PayloadSize", 173)},
      {"PayloadSize one past the file",
       [](Bytes& b, const PayloadLayout& at) {
         // PayloadSize is written straight into the header's first four bytes, where records_test
         // finds it, claiming one byte more than the file has.
         StoreI32(&b[static_cast<size_t>(at.header)], static_cast<int32_t>(at.file_length + 1));
       }},
      {"PayloadSize negative", Set("PayloadSize", -1)},
      {"PayloadSize largest", Set("PayloadSize", INT32_MAX)},
      {"PayloadSize smallest", Set("PayloadSize", INT32_MIN)},
      {"ImageCount negative", Set("ImageCount", -1)},
      {"ImageCount smallest", Set("ImageCount", INT32_MIN)},
      {"ImageCount huge", Set("ImageCount", INT32_MAX)},
      {"ImageCount one more than its table", Add("ImageCount", 1)},
      {"MaskCount negative", Set("MaskCount", -1)},
      {"MaskCount huge", Set("MaskCount", 0x40000000)},
      {"MusicCount negative", Set("MusicCount", -1)},
      {"MusicCount huge", Set("MusicCount", INT32_MAX)},
      {"ItemDataSize negative", Set("ItemDataSize", -1)},
      {"ItemDataSize past the end", Set("ItemDataSize", INT32_MAX)},
      {"BannerSize negative", Set("BannerSize", -10)},
      {"ImageTableSize negative", Add("ImageTableSize", -2 * 572 - 1)},
      {"ImageTableSize past the end", Add("ImageTableSize", 1'000'000)},
      {"MaskTableSize negative", Set("MaskTableSize", -16)},
      {"BackgroundSize negative", Set("BackgroundSize", -1)},
      {"BackgroundSize past the end", Set("BackgroundSize", 0x7FFF0000)},
      {"MusicSectionSize negative", Set("MusicSectionSize", -1)},
      {"MusicSectionSize into the header", Add("MusicSectionSize", 1)},
      {"preview pushed back before the payload",
       Both(Set("ItemDataSize", 0), Set("PreviewSize", -100))},
      // In 32-bit arithmetic these sums wrap around to the right positions.
      {"four sizes that wrap to the right sum",
       Both(Both(Add("ItemDataSize", k2_30), Add("BannerSize", k2_30)),
            Both(Add("ImageTableSize", k2_30), Add("MaskTableSize", k2_30)))},
      {"item data and preview that cancel out",
       Both(Add("ItemDataSize", 0x7FFF0000), Add("PreviewSize", -0x7FFF0000))},
      {"first string's length past the header",
       [](Bytes& b, const PayloadLayout& at) { StoreU16(&b[static_cast<size_t>(at.extra_data)], 0xFFFF); }},
      {"strings one byte too long",
       [](Bytes& b, const PayloadLayout& at) {
         // The Title's length grows by one: the last string now runs into the header.
         uint8_t* p = &b[static_cast<size_t>(at.extra_data)];
         StoreU16(p, static_cast<uint16_t>(LoadU16(p) + 1));
       }},
  };

  const Base& base = TheBase();
  // Each case reads a fresh copy from memory and must end in PayloadError; EXPECT_THROW also fails
  // when nothing or another type is thrown.
  for (const auto& c : cases) {
    Bytes bytes = base.bytes;
    c.mutate(bytes, base.payload.layout);
    MemorySource source(bytes);
    EXPECT_THROW(ReadPayload(source), PayloadError) << c.what;
  }
}

TEST(HostilePayload, ConfigurationReadSkipsTablesButNotStructure) {
  const Base& base = TheBase();
  Bytes bytes = base.bytes;
  // With ImageCount at -1, a read of header and strings never looks at the tables and succeeds,
  // while a full read of the same source must refuse the count.
  Set("ImageCount", -1)(bytes, base.payload.layout);
  MemorySource source(bytes);
  EXPECT_NO_THROW(ReadPayload(source, ReadScope::kHeaderAndStrings));
  EXPECT_THROW(ReadPayload(source, ReadScope::kEverything), PayloadError);
}

TEST(HostilePayload, ShortStringLengthBytesPastTheFieldAreClamped) {
  const Base& base = TheBase();
  // Length bytes from 252 to 255 claim more than the field holds; each short string keeps its
  // length in its first byte, as records_test shows at 296 and 297.
  for (int length : {252, 253, 254, 255}) {
    Bytes bytes = base.bytes;
    const size_t record = static_cast<size_t>(base.payload.layout.image_table);
    bytes[record + OffsetOf(kMediaItemLayout, "CaptionText", 252)] = static_cast<uint8_t>(length);
    bytes[record + OffsetOf(kMediaItemLayout, "CaptionFont", 252)] = static_cast<uint8_t>(length);
    MemorySource source(bytes);
    const Payload p = ReadPayload(source);
    // Clamped to 251 characters, the text still begins with SmallSpec's caption.
    EXPECT_EQ(p.images[0].caption_text.size(), 251u);
    EXPECT_EQ(p.images[0].caption_font.size(), 251u);
    EXPECT_EQ(p.images[0].caption_text.substr(0, 5), "First");
    EXPECT_EQ(p.images[0].mask_index, 0);  // the fields after it are intact
  }
}

// Damaged item records leave the payload readable; extracting such an item
// the way the player does fails cleanly and writes nothing anywhere.
TEST(HostilePayload, DamagedItemsFailToExtractAndWriteNothing) {
  struct Case {
    std::string what;
    std::function<void(MediaItem&)> change;
  };
  // The first cases break the position and sizes of the compressed stream; the rest give
  // extensions with separators, parent references, colons, a drive, trailing dots or spaces, a
  // device name, a control character or nothing. Each fits the five-character field, so encoding
  // accepts it.
  const std::vector<Case> cases = {
      {"start negative", [](MediaItem& m) { m.start = -1; }},
      {"start far before the payload", [](MediaItem& m) { m.start = INT32_MIN; }},
      {"start past the end", [](MediaItem& m) { m.start = INT32_MAX; }},
      {"stored size past the end", [](MediaItem& m) { m.stored_size = INT32_MAX; }},
      {"stored size negative", [](MediaItem& m) { m.stored_size = -5; }},
      {"stored size 0", [](MediaItem& m) { m.stored_size = 0; }},
      {"uncompressed size negative", [](MediaItem& m) { m.uncompressed_size = -1; }},
      {"uncompressed size above 1 GiB", [](MediaItem& m) { m.uncompressed_size = (1 << 30) + 1; }},
      {"start inside the stream", [](MediaItem& m) { m.start += 3; }},
      {"backslash", [](MediaItem& m) { m.ext = ".\\a"; }},
      {"slash", [](MediaItem& m) { m.ext = "/../a"; }},
      {"dot dot", [](MediaItem& m) { m.ext = ".."; }},
      {"parent folder", [](MediaItem& m) { m.ext = "\\..\\x"; }},
      {"colon", [](MediaItem& m) { m.ext = ".a:b"; }},
      {"drive", [](MediaItem& m) { m.ext = "C:"; }},
      {"trailing dot", [](MediaItem& m) { m.ext = ".bmp."; }},
      {"trailing space", [](MediaItem& m) { m.ext = ".bm "; }},
      {"device name", [](MediaItem& m) { m.ext = "CON"; }},
      {"control character", [](MediaItem& m) { m.ext = ".b\x01p"; }},
      {"empty", [](MediaItem& m) { m.ext = ""; }},
  };

  const Base& base = TheBase();
  // Each case runs against the first picture and then the first track, each in a new scratch
  // folder.
  for (bool music : {false, true}) {
    for (const auto& c : cases) {
      test::ScratchDir dir;
      Bytes bytes = base.bytes;
      const PayloadLayout& at = base.payload.layout;
      // The first record of each table starts at its section's offset, so the changed record is
      // copied over those bytes in place and other offsets stay put.
      const size_t record = static_cast<size_t>(music ? at.music : at.image_table);
      MediaItem m = (music ? base.payload.music : base.payload.images)[0];
      c.change(m);
      const auto encoded = EncodeMediaItem(m);
      std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<ptrdiff_t>(record));
      const auto saver = dir / "hostile.scr";
      test::WriteFileBytes(saver, bytes);

      // The reader takes the damaged record as it is; only extraction has to catch it.
      const Payload p = ReadPayloadFile(saver);
      {
        // The run folder exists only in this block; when TempFolder is destroyed its folder goes,
        // which is why the scratch folder then holds just the saver.
        TempFolder run(dir.path());
        const ItemLocation loc = music ? p.MusicLocation(0) : p.ImageLocation(0);
        const std::string ext = music ? p.music[0].ext : p.images[0].ext;
        // Extraction must throw ExtractError and leave the run folder empty, with no partial item
        // file.
        EXPECT_THROW(ExtractItem(saver, run.ItemFile(music ? "SSSND" : "SSIMG", ext), true, loc.position,
                                 loc.stored_size, loc.uncompressed_size),
                     ExtractError)
            << c.what;
        EXPECT_TRUE(fs::is_empty(run.path())) << c.what;
      }
      // Only the screen saver is left: nothing was written beside the run's folder.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << c.what;
    }
  }
}

}  // namespace
}  // namespace lf
