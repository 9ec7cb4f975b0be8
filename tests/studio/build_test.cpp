// Building from the studio: the project's manifest through `pack`'s code on
// a thread, with progress, the result, refusals and cancelling.

#include "studio/build.h"

#include <gtest/gtest.h>

#include <chrono>

#include "payload/byte_source.h"
#include "payload/reader.h"
#include "studio/events.h"
#include "studio/project.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Build : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 4-byte program file beginning "MZ". A Builder whose list holds only a missing program
    // refuses to start, as the last refusal case shows.
    test::WriteFileBytes(dir_ / "player.exe", {'M', 'Z', 0, 0});
    // Opened before any build starts, so every event a build sends reaches this stream.
    stream_ = events_.Open();
  }

  // `count` bitmaps of `side` × `side` pixels, and a manifest of them.
  Json Pictures(int count, int32_t side) {
    Json items = Json::Array();
    for (int i = 0; i < count; ++i) {
      const std::string name = "p" + std::to_string(i) + ".bmp";
      // i * 101 gives each picture different pixels, and the mask keeps colours to 24 bits.
      test::WriteFileBytes(dir_ / name, test::Bmp24File(side, side, [i](int32_t x, int32_t y) {
        return static_cast<uint32_t>((x * 7 + y * 13 + i * 101) & 0xFFFFFF);
      }));
      items.Push(Json(name));
    }
    return {{"title", Json("Trip")}, {"items", items}};
  }

  // Events until one of the build's last three kinds.
  std::vector<Event> Events() {
    std::vector<Event> out;
    for (;;) {
      // Next returns nothing after 60 s without an event, which ends the loop early.
      auto e = stream_->Next(60s);
      if (!e) break;
      out.push_back(*e);
      if (e->type == "result" || e->type == "build-error" || e->type == "build-cancelled") break;
    }
    return out;
  }

  test::ScratchDir dir_;
  EventHub events_;
  std::shared_ptr<EventHub::Stream> stream_;
};

TEST_F(Build, WritesTitleScrWithProgressInItemsAndBytes) {
  // The first program path does not exist, and the build still succeeds with the second.
  Builder builder(events_, {dir_ / "missing.exe", dir_ / "player.exe"});
  const fs::path out = builder.Start(Pictures(3, 40), dir_.path(), "lumaframer.json", {});
  // The output is named after the title and placed in the project folder.
  EXPECT_EQ(out, dir_ / "Trip.scr");
  const auto events = Events();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.back().type, "result") << events.back().data;
  int64_t last_bytes = -1;
  Json progress;
  for (const auto& e : events) {
    if (e.type != "build") continue;
    progress = ParseJsonText(e.data);
    // bytes_done must never fall. last_bytes starts at -1 so the first event always passes.
    EXPECT_GE(progress.Find("bytes_done")->as_int(-1), last_bytes);
    last_bytes = progress.Find("bytes_done")->as_int(-1);
    EXPECT_EQ(progress.Find("items_total")->as_int(-1), 3);
  }
  EXPECT_EQ(progress.Find("items_done")->as_int(-1), 3);
  // The different fallbacks, -1 and -2, make a missing field fail instead of comparing equal.
  EXPECT_EQ(progress.Find("bytes_done")->as_int(-1), progress.Find("bytes_total")->as_int(-2));
  const Json result = ParseJsonText(events.back().data);
  EXPECT_EQ(result.Find("items")->as_int(-1), 3);
  // The result's byte count must equal the file's size on disk, and the file must carry a readable
  // trailer.
  EXPECT_EQ(result.Find("bytes")->as_int(-1), static_cast<int64_t>(fs::file_size(out)));
  FileSource saver(out);
  EXPECT_TRUE(ReadTrailer(saver).has_value());
  EXPECT_FALSE(builder.running());
  EXPECT_EQ(builder.Status().Find("result")->Find("path")->text(), out.string());
}

TEST_F(Build, RefusalsComeBeforeAnythingIsWritten) {
  Builder builder(events_, {dir_ / "player.exe"});
  test::WriteFileBytes(dir_ / "Mine.scr", {'n', 'o', 't', 'e', 's'});
  struct Case {
    const char* what;
    Json manifest;
    BuildOptions options;
    int status;
    const char* message;
  };
  BuildOptions mine;
  mine.output = "Mine";
  BuildOptions nowhere;
  nowhere.output = dir_ / "no" / "x.scr";
  const Case cases[] = {
      {"a missing file", ParseJsonText(R"({"items": ["gone.jpg"]})"), {}, 400, "gone.jpg: no such file"},
      {"what pack refuses", ParseJsonText(R"({"effects": [0], "items": ["gone.jpg"]})"), {}, 400, "0 is outside 1 to 116"},
      {"someone's file", Pictures(1, 8), mine, 409, "already exists and is not a screen saver"},
      {"no such folder", Pictures(1, 8), nowhere, 400, "no such folder"},
  };
  for (const auto& c : cases) {
    try {
      // Each case must throw from Start. If Start returns, the failure is recorded and Wait lets
      // that build end before the next case begins.
      builder.Start(c.manifest, dir_.path(), "m.json", c.options);
      ADD_FAILURE() << c.what;
      builder.Wait();
    } catch (const StudioError& e) {
      EXPECT_EQ(e.status(), c.status) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Mine.scr still holds its 5 bytes, so the 409 refusal left it untouched.
  EXPECT_EQ(test::ReadFileBytes(dir_ / "Mine.scr").size(), 5u);
  Builder without(events_, {dir_ / "none.exe"});
  // With no existing program file, Start throws.
  EXPECT_THROW(without.Start(Pictures(1, 8), dir_.path(), "m.json", {}), StudioError);
}

TEST_F(Build, CancelLeavesNoFileAndASecondBuildWaitsForTheFirst) {
  Builder builder(events_, {dir_ / "player.exe"});
  // Twelve 1200 x 1200 bitmaps keep the build running long enough for a second Start to be refused
  // and for Cancel to land.
  const Json manifest = Pictures(12, 1200);
  builder.Start(manifest, dir_.path(), "m.json", {});
  EXPECT_THROW(builder.Start(manifest, dir_.path(), "m.json", {}), StudioError);
  builder.Cancel();
  const auto events = Events();
  ASSERT_EQ(events.back().type, "build-cancelled");
  builder.Wait();
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    const std::string name = e.path().filename().string();
    // Any name containing .scr fails, so a partly written saver would be caught too.
    EXPECT_EQ(name.find(".scr"), std::string::npos) << name;
  }
  EXPECT_TRUE(builder.Status().Find("cancelled")->as_bool());
}

TEST(BuildNames, TitlesBecomeFileNamesAndSizesAreRead) {
  // ':', '"' and '?' become '_'. Surrounding spaces and trailing dots are trimmed, and an empty
  // title falls back to "screensaver".
  EXPECT_EQ(FileNameOfTitle("Trip: \"Rome\" 2024?"), "Trip_ _Rome_ 2024_");
  EXPECT_EQ(FileNameOfTitle(" Dots... "), "Dots");
  EXPECT_EQ(FileNameOfTitle("///"), "___");
  EXPECT_EQ(FileNameOfTitle(""), "screensaver");
  ASSERT_TRUE(ParseBoxSize("3840x2160"));
  EXPECT_TRUE(ParseBoxSize("1920X1080"));
  EXPECT_EQ(ParseBoxSize("3840x2160")->height, 2160);
  // Either 'x' or 'X' separates the sides. Rejected here: empty text, a missing side, a zero side,
  // a negative side, a width of 99999, and three parts.
  for (const char* bad : {"", "x", "3840", "0x10", "10x", "-1x5", "99999x1", "1x2x3"})
    EXPECT_FALSE(ParseBoxSize(bad)) << bad;
}

}  // namespace
}  // namespace lf::studio
