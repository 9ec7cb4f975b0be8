/*
 * Tests of turning a folder or a JSON manifest into a PayloadSpec and packing that spec with a
 * player into a .scr file. The folder route picks items by content, fills in a default title and
 * effect list, and accepts overrides. The manifest route checks every file, field and range and
 * refuses with a message naming the culprit, before anything is written to the output folder.
 * Packed output is read back with ReadPayloadFile to compare the stored header, items, masks and
 * music. The last test pins how output names get their .scr extension.
 */
#include "author/pack.h"

#include <gtest/gtest.h>

#include <string>

#include "payload/reader.h"
#include "support/test_files.h"

namespace lf::author {
namespace {

namespace fs = std::filesystem;

// LF_SAMPLES_DIR comes from the build. It holds the sample manifest and the chime.wav and
// mask-oval.png files used below.
const fs::path kSamples = LF_SAMPLES_DIR;

// Copies the characters byte for byte, so a string_view built with an explicit length keeps its
// embedded NUL bytes.
std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

// The hidden file and the text file are both left out. Only the text file is reported as skipped,
// while the dot file is dropped silently, which is why the skipped list has one entry.
TEST(PackFolder, TakesPicturesAndClipsInNameOrderAndSkipsTheRest) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "b.PNG", Text("\x89PNG\r\n\x1A\n...."));
  test::WriteFileBytes(dir / "A.jpg", Text("\xFF\xD8\xFF\xE0"));
  // The length 16 is needed because the literal holds NUL bytes. A string_view built from the bare
  // pointer would stop at the first NUL and keep only "RIFF".
  test::WriteFileBytes(dir / "c.avi", Text(std::string_view("RIFF\0\0\0\0AVI LIST", 16)));
  test::WriteFileBytes(dir / "notes.txt", Text("hello"));
  test::WriteFileBytes(dir / ".hidden.jpg", Text("\xFF\xD8\xFF\xE0"));
  std::vector<SkippedFile> skipped;
  const PayloadSpec contents = SpecFromFolder(dir.path(), {}, &skipped);
  // A.jpg, b.PNG and c.avi in name order. The clip is counted among the images.
  ASSERT_EQ(contents.images.size(), 3u);
  EXPECT_EQ(contents.images[0].data.file.filename(), "A.jpg");
  EXPECT_EQ(contents.images[1].data.file.filename(), "b.PNG");
  EXPECT_EQ(contents.images[2].record.ext, ".avi");
  // The extension is stored as written, upper case included.
  EXPECT_EQ(contents.images[1].record.ext, ".PNG");
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].name, "notes.txt");
  // With no override, the title is the folder's own name.
  EXPECT_EQ(contents.extra[ExtraString::kTitle], dir.path().filename().string());
  // The default effect string has 116 entries, the same count as the 1 to 116 range the manifest
  // check enforces.
  EXPECT_EQ(contents.extra[ExtraString::kEffect].size(), 116u);
  EXPECT_NO_THROW(CheckContentFiles(contents));

  // Overrides replace the folder-derived title and add music to a spec that would otherwise have
  // none.
  PackOverrides overrides;
  overrides.title = "Holiday";
  overrides.music = {kSamples / "chime.wav"};
  const PayloadSpec titled = SpecFromFolder(dir.path(), overrides);
  EXPECT_EQ(titled.extra[ExtraString::kTitle], "Holiday");
  ASSERT_EQ(titled.music.size(), 1u);
  EXPECT_EQ(titled.music[0].record.ext, ".wav");

  test::ScratchDir empty;
  // A folder with nothing to pack is refused rather than producing an empty screen saver.
  EXPECT_THROW(SpecFromFolder(empty.path(), {}), PackError);
}

TEST(PackManifest, TheSampleManifestBecomesTheScreenSaverItDescribes) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "player.exe", Text("MZ player"));
  const PayloadSpec contents = SpecFromManifest(kSamples / "manifest.json", {});
  const PackResult r = PackSaver(contents, dir / "player.exe", dir / "samples");
  // "samples" has no extension, so .scr is appended to it.
  EXPECT_EQ(r.output, dir / "samples.scr");

  const Payload p = ReadPayloadFile(r.output);
  EXPECT_EQ(p.extra[ExtraString::kTitle], "Lumaframer Samples");
  EXPECT_EQ(p.extra[ExtraString::kEffect], std::string("\x01\x05\x09\x17\x2B\x41\x45\x47\x4D\x60\x65\x67\x73"));
  EXPECT_EQ(p.header.seconds, 4);
  EXPECT_EQ(p.header.effect_speed, 6);
  EXPECT_EQ(p.header.back_color1, 0x00301810);  // "#101830" as 0x00BBGGRR
  EXPECT_EQ(p.header.gradient_style, 1);
  EXPECT_EQ(p.header.background_picture_mode, 0);
  EXPECT_EQ(p.header.background_ext, ".png");
  EXPECT_TRUE(p.HasPreview());
  ASSERT_EQ(p.images.size(), 5u);
  EXPECT_EQ(p.images[0].caption_text, "Sun");
  EXPECT_TRUE(p.images[0].caption_shadow);
  EXPECT_EQ(p.images[0].caption_position, 5);
  // mask_index 0 names the first entry of the manifest's masks, and -1 (item 2) means the item has
  // no mask.
  EXPECT_EQ(p.images[1].mask_index, 0);
  EXPECT_TRUE(p.images[1].caption_transparent);
  EXPECT_EQ(p.images[2].ext, ".bmp");
  EXPECT_EQ(p.images[2].item_size_mode, 2);
  EXPECT_EQ(p.images[2].item_seconds, 6);
  EXPECT_EQ(p.images[2].mask_index, -1);
  EXPECT_EQ(p.images[3].caption_text, "Stripes\nin two lines");
  // caption_style holds combined flag values, here 2 and 4 together.
  EXPECT_EQ(p.images[3].caption_style, 2 | 4);
  EXPECT_EQ(p.images[3].caption_margin, 20);
  EXPECT_EQ(p.images[4].ext, ".avi");  // the clip
  ASSERT_EQ(p.masks.size(), 1u);
  EXPECT_EQ(p.masks[0].mask_format, 1);
  ASSERT_EQ(p.music.size(), 1u);
  EXPECT_EQ(p.music[0].uncompressed_size, static_cast<int32_t>(fs::file_size(kSamples / "chime.wav")));
}

// Input the player would not play is refused, naming the file or field and the reason.
TEST(PackManifest, RefusesWhatThePlayerWouldNotPlay) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "notes.txt", Text("text"));
  test::WriteFileBytes(dir / "fake.png", Text("\xFF\xD8\xFF\xE0 a jpeg"));
  test::WriteFileBytes(dir / "ok.jpg", Text("\xFF\xD8\xFF\xE0"));
  fs::copy_file(kSamples / "mask-oval.png", dir / "mask.png");
  // Each string is one character over its limit: 252 against 251 for a caption, 65536 against
  // 65535 for a string.
  const std::string long_caption(252, 'c');
  const std::string long_title(65'536, 't');
  struct Case {
    std::string what;
    std::string manifest;
    std::string message;
  };
  const Case cases[] = {
      {"unsupported extension", R"({"items": ["notes.txt"]})", "notes.txt: the extension .txt is not one"},
      {"content not what the extension says", R"({"items": ["fake.png"]})", "fake.png: the content is not what its extension .png says"},
      {"missing file", R"({"items": ["gone.jpg"]})", "gone.jpg: no such file"},
      {"caption longer than its field", R"({"items": [{"file": "ok.jpg", "caption": {"text": ")" + long_caption + R"("}}]})",
       "caption text: 252 characters, more than the 251"},
      {"title longer than a string", R"({"title": ")" + long_title + R"(", "items": ["ok.jpg"]})",
       "title: 65536 characters, more than the 65535"},
      {"mask index out of range", R"({"masks": ["mask.png"], "items": [{"file": "ok.jpg", "mask": 1}]})",
       "mask 1 is out of range (the manifest has 1 mask)"},
      {"mask that is not BMP, PNG or GIF", R"({"masks": ["ok.jpg"], "items": ["ok.jpg"]})", "for a mask"},
      {"preview that is not a bitmap", R"({"preview": "ok.jpg", "items": ["ok.jpg"]})", "for a preview picture"},
      {"music that is not a track", R"({"music": ["ok.jpg"], "items": ["ok.jpg"]})", "for a music track"},
      {"effect number out of range", R"({"effects": [1, 117], "items": ["ok.jpg"]})", "117 is outside 1 to 116"},
      {"setting out of range", R"({"settings": {"effect_speed": 11}, "items": ["ok.jpg"]})", "11 is outside 1 to 10"},
      {"unknown setting", R"({"settings": {"speed": 3}, "items": ["ok.jpg"]})", "settings: unknown field \"speed\""},
      {"unknown word", R"({"settings": {"size_mode": "huge"}, "items": ["ok.jpg"]})", "unknown value \"huge\""},
      {"no way to end the screen saver",
       R"({"settings": {"exit_mouse_move": false, "exit_mouse_button": false, "exit_keyboard": false}, "items": ["ok.jpg"]})",
       "at least one of exit_mouse_move"},
      {"text the code page cannot hold", R"({"title": "\u4e2d", "items": ["ok.jpg"]})", "contains U+4E2D"},
      {"caption that is not UTF-8", "{\"items\": [{\"file\": \"ok.jpg\", \"caption\": {\"text\": \"\xC3(\"}}]}",
       "not UTF-8 in items[0].caption.text"},
      {"path that is not UTF-8", "{\"items\": [\"ok\xC0\xAF.jpg\"]}", "m.json:1:15: text that is not UTF-8 in items[0]"},
      {"bad colour", R"({"background": {"color1": "red"}, "items": ["ok.jpg"]})", "\"#RRGGBB\""},
      {"a link the player would not open", R"j({"exit_link": "javascript:alert(1)", "items": ["ok.jpg"]})j",
       "exit_link: not a web address (http:// or https://)"},
      {"a file for a link", R"({"f1_link": "file:///etc/passwd", "items": ["ok.jpg"]})", "f1_link: not a web address"},
      {"a web site of another scheme", R"({"website": "ftp://example.com", "items": ["ok.jpg"]})",
       "website: not a web address"},
      {"no items", R"({"title": "x"})", "names no items"},
      {"syntax", "{\"items\": [\"ok.jpg\",]}", "m.json:1:21: trailing comma"},
  };
  // Every case, accepted or not, must leave "out" empty, which shows refusals happen before
  // PackSaver writes anything.
  fs::create_directories(dir / "out");
  test::WriteFileBytes(dir / "player.exe", Text("MZ"));
  for (const auto& c : cases) {
    try {
      const PayloadSpec contents = SpecFromManifestText(c.manifest, dir.path(), "m.json", {});
      PackSaver(contents, dir / "player.exe", dir / "out" / "x.scr");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    EXPECT_TRUE(fs::is_empty(dir / "out")) << c.what;
  }
}

TEST(PackManifest, TooLargeAFileIsRefusedBeforeAnythingIsWritten) {
  test::ScratchDir dir;
  const auto big = dir / "big.bmp";
  test::WriteFileBytes(big, Text("BM"));
  // 2^30 + 1 = 1,073,741,825 bytes, one byte over 2^30. Only the "BM" header is real data, so the
  // refusal comes from the size alone.
  fs::resize_file(big, (uintmax_t{1} << 30) + 1);  // sparse where the file system allows it
  const PayloadSpec contents = SpecFromManifestText(R"({"items": ["big.bmp"]})", dir.path(), "m.json", {});
  try {
    // CheckContentFiles alone refuses the file, so no pack is attempted and no output exists.
    CheckContentFiles(contents);
    FAIL() << "accepted";
  } catch (const PackError& e) {
    EXPECT_NE(std::string(e.what()).find("big.bmp: too large"), std::string::npos) << e.what();
  }
}

// Manifest text is converted from JSON's Unicode into Windows-1252: é becomes 0xE9, € becomes 0x80
// and ï becomes 0xEF.
TEST(PackManifest, TextIsStoredInTheWindowsCodePage) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "ok.jpg", Text("\xFF\xD8\xFF\xE0"));
  const PayloadSpec contents = SpecFromManifestText(
      R"({"title": "Caf\u00e9 \u20ac", "items": [{"file": "ok.jpg", "caption": {"text": "na\u00efve"}}]})",
      dir.path(), "m.json", {});
  EXPECT_EQ(contents.extra[ExtraString::kTitle], "Caf\xE9 \x80");
  EXPECT_EQ(contents.images[0].record.caption_text, "na\xEFve");
}

// Links the player opens are stored as written; the web site may leave out
// its http://, which the player adds.
TEST(PackManifest, WebLinksAreStoredAsWritten) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "ok.jpg", Text("\xFF\xD8\xFF\xE0"));
  const PayloadSpec contents = SpecFromManifestText(
      R"({"website": "www.example.com", "exit_link": "HTTPS://example.com/thanks", "f1_link": "http://[::1]:8080/",
          "banner_link": "", "items": ["ok.jpg"]})",
      dir.path(), "m.json", {});
  EXPECT_EQ(contents.extra[ExtraString::kWebsite], "www.example.com");
  EXPECT_EQ(contents.extra[ExtraString::kExitlink], "HTTPS://example.com/thanks");
  EXPECT_EQ(contents.extra[ExtraString::kF1link], "http://[::1]:8080/");
  EXPECT_EQ(contents.extra[ExtraString::kBannerlink], "");
}

// The file stem "Summer trip" becomes the title both when "title" is absent and when it is empty.
// Only a non-empty title is used as given.
TEST(PackManifest, TitleDefaultsToTheManifestsName) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir / "ok.jpg", Text("\xFF\xD8\xFF\xE0"));
  struct Case {
    const char* manifest;
    const char* title;
  };
  for (const Case& c : {Case{R"({"items": ["ok.jpg"]})", "Summer trip"},
                        Case{R"({"title": "", "items": ["ok.jpg"]})", "Summer trip"},
                        Case{R"({"title": "Given", "items": ["ok.jpg"]})", "Given"}}) {
    // The same manifest file is overwritten each round, so its name, and therefore the default
    // title, stays the same.
    test::WriteFileBytes(dir / "Summer trip.json", Text(c.manifest));
    EXPECT_EQ(SpecFromManifest(dir / "Summer trip.json", {}).extra[ExtraString::kTitle], c.title) << c.manifest;
  }
}

// "demo.exe" keeps its .exe inside the name, while ".Json" is replaced and ".SCR" is kept in its
// own case. DefaultOutputFor takes a folder's name even with a trailing slash, keeps the dots of
// "2023.07.14 Beach", and replaces the picture's .JPG.
TEST(PackOutput, AlwaysEndsInScrAndKeepsEveryDotOfItsName) {
  EXPECT_EQ(WithScrExtension("demo"), fs::path("demo.scr"));
  EXPECT_EQ(WithScrExtension("demo.exe"), fs::path("demo.exe.scr"));
  EXPECT_EQ(WithScrExtension("demo.Json"), fs::path("demo.scr"));
  EXPECT_EQ(WithScrExtension("DEMO.SCR"), fs::path("DEMO.SCR"));
  EXPECT_EQ(DefaultOutputFor("some/where/holiday.json"), fs::path("holiday.scr"));
  EXPECT_EQ(DefaultOutputFor("some/where/pictures/"), fs::path("pictures.scr"));
  EXPECT_EQ(DefaultOutputFor("some/where/2023.07.14 Beach"), fs::path("2023.07.14 Beach.scr"));
  EXPECT_EQ(DefaultOutputFor("some/where/beach.JPG"), fs::path("beach.scr"));
}

}  // namespace
}  // namespace lf::author
