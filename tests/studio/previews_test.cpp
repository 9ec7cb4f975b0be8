// The studio's previews: an item composed from the manifest is the frame
// `render --item` composes from the screen saver pack builds, and the
// preview endpoints through real HTTP requests (their checks, their limits,
// the streams and their controls).

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "author/pack.h"
#include "author/png_read.h"
#include "author/png_write.h"
#include "author/render.h"
#include "author/test_pictures.h"
#include "studio/previews.h"
#include "studio/server.h"
#include "studio/studio_server_fixture.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A manifest that exercises listed effects, a gradient background, a mask, captions with position
// and shadow, a centred item and a plain string item.
constexpr const char* kManifest = R"({
  "title": "Previews",
  "effects": [5, 9],
  "background": {"color1": "#203040", "color2": "#405060", "gradient": 2},
  "masks": ["oval.png"],
  "items": [
    {"file": "a.png", "caption": {"text": "First", "size": 30, "position": "bottom-center", "shadow": true}},
    {"file": "b.png", "size_mode": "center", "mask": 0, "caption": {"text": "Second", "position": "top-left"}},
    "c.png"
  ]
})";

// Writes three pictures of different sizes, an oval mask and the manifest into the project folder
// before each test. The server is started only by the tests that call Start.
class Previews : public StudioServerTest {
 protected:
  void SetUp() override {
    author::WritePng(project_ / "a.png", author::GeneratedOldPicture(400, 300));
    author::WritePng(project_ / "b.png", author::GeneratedNewPicture(200, 260));
    author::WritePng(project_ / "c.png", author::GeneratedNewPicture(320, 200));
    Bitmap32 oval(64, 48);
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        // Maps each pixel onto an ellipse centred at (32, 24) with radii 32 and 24. The centre
        // gives 0 and is white, while (0, 24) gives exactly 1 and is black.
        const double dx = (x - 32) / 32.0, dy = (y - 24) / 24.0;
        oval.row(y)[x] = dx * dx + dy * dy < 1 ? Argb(255, 255, 255, 255) : Argb(255, 0, 0, 0);
      }
    author::WritePng(project_ / "oval.png", oval);
    // Binary mode writes the manifest's text byte for byte.
    std::ofstream(project_ / "lumaframer.json", std::ios::binary) << kManifest;
  }

  void Start() {
    SessionOptions options;
    // The session is given the manifest file itself as its source.
    options.source = project_ / "lumaframer.json";
    StudioServerTest::Start(options);
  }

  // The screen saver pack builds from the manifest, with a stand-in player.
  fs::path BuiltSaver() {
    // A small player file for PackSaver to pack together with the manifest's payload.
    std::ofstream(project_ / "player.bin", std::ios::binary) << "player";
    const PayloadSpec contents = author::SpecFromManifest(project_ / "lumaframer.json", {});
    return author::PackSaver(contents, project_ / "player.bin", project_ / "show.scr").output;
  }
};

TEST_F(Previews, AnItemComposedFromTheManifestIsWhatRenderItemComposesFromTheBuiltSaver) {
  const Json manifest = ParseJsonText(kManifest);
  const PayloadSpec contents = PreviewSpec(manifest, project_.path(), "lumaframer.json");
  PictureStore pictures;
  ItemComposer composer(pictures);
  const fs::path saver = BuiltSaver();
  // Item 0 at 16:9, item 1 in both landscape and portrait, and item 2 at 4:3.
  for (const auto& [index, width, height] : {std::tuple{0, 640, 360}, {1, 640, 360}, {1, 360, 640}, {2, 800, 600}}) {
    const Bitmap32 preview = composer.Compose(contents, static_cast<size_t>(index), {width, height});
    const Bitmap32 rendered = author::RenderSaverItem(saver, static_cast<size_t>(index), width, height, 1).frame;
    // The preview must equal the frame rendered from the built saver pixel for pixel.
    EXPECT_TRUE(preview == rendered) << "item " << index << " at " << width << " x " << height;
  }
  // Drawn again, from the pictures kept.
  const int64_t kept = pictures.bytes();
  EXPECT_GT(kept, 0);
  EXPECT_TRUE(composer.Compose(contents, 0, {640, 360}) == author::RenderSaverItem(saver, 0, 640, 360, 1).frame);
  EXPECT_EQ(pictures.bytes(), kept);
}

TEST_F(Previews, ThePictureStoreKeepsWithinItsBudgetAndSeesAChangedFile) {
  PictureStore small(300 * 1024);
  DecodeOptions none;
  const auto first = small.Decoded(project_ / "a.png", ".png", none);
  EXPECT_EQ(first->width, 400);
  // The store's size must stay within its budget after each decode.
  EXPECT_LE(small.bytes(), 300 * 1024);
  small.Decoded(project_ / "c.png", ".png", none);
  EXPECT_LE(small.bytes(), 300 * 1024);
  // Another picture under the same name is read again.
  author::WritePng(project_ / "a.png", author::GeneratedNewPicture(120, 90));
  // Moves the modification time 2 s ahead, so the rewrite is seen even where the file system
  // stores coarse timestamps.
  fs::last_write_time(project_ / "a.png", fs::last_write_time(project_ / "a.png") + 2s);
  EXPECT_EQ(small.Decoded(project_ / "a.png", ".png", none)->width, 120);
}

TEST_F(Previews, TheItemEndpointAnswersThePageManifestsItemAndRefusesWhatItMust) {
  Start();
  // The page's working copy, not yet saved, with a caption of its own.
  Json manifest = ParseJsonText(kManifest);
  // An unsaved caption, which the answer must reflect even though the file on disk lacks it.
  manifest.Find("items")->items()[2] = ParseJsonText(R"({"file": "c.png", "caption": {"text": "Not saved"}})");
  Json body = {{"manifest", manifest}, {"index", Json(2)}, {"width", Json(320)}, {"height", Json(200)},
               {"format", Json("png")}};
  const auto png = PostText("/api/preview/item", WriteJson(body));
  ASSERT_TRUE(png);
  ASSERT_EQ(png->status, 200) << png->body;
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  // Written to a file because ReadPng reads from a path.
  std::ofstream(project_ / "got.png", std::ios::binary) << png->body;
  const PayloadSpec contents = PreviewSpec(manifest, project_.path(), "lumaframer.json");
  PictureStore pictures;
  EXPECT_TRUE(author::ReadPng(project_ / "got.png") == ItemComposer(pictures).Compose(contents, 2, {320, 200}));

  // A GET uses the saved manifest and, with no format asked for, answers JPEG.
  const auto jpeg = Get("/api/preview/item?index=0&width=160&height=90");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->status, 200);
  EXPECT_EQ(jpeg->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(jpeg->get_header_value("Cache-Control"), "no-store");

  Json outside = manifest;
  outside.Find("items")->items()[0] = Json("../outside.png");
  struct Case {
    const char* what;
    httplib::Result result;
    int status;
  };
  // Page(true)'s headers carry a Cookie and an Origin. Each copy drops one, to show that both are
  // needed.
  httplib::Headers no_cookie = Page(true);
  no_cookie.erase("Cookie");
  httplib::Headers no_origin = Page(true);
  no_origin.erase("Origin");
  auto c = Client();
  Case cases[] = {
      {"no cookie", c.Get("/api/preview/item?index=0", no_cookie), 403},
      {"a POST without the page's origin", c.Post("/api/preview/item", no_origin, "{}", "application/json"), 403},
      {"a name outside the folder", PostText("/api/preview/item", WriteJson({{"manifest", outside}})), 403},
      {"no width", Get("/api/preview/item?index=0&width=0&height=90"), 400},
      {"beyond 8K", Get("/api/preview/item?index=0&width=7680&height=7680"), 400},
      {"not a number", Get("/api/preview/item?index=x"), 400},
      {"an item beyond the list", Get("/api/preview/item?index=3"), 404},
      {"not JSON", PostText("/api/preview/item", "{"), 400},
      {"a manifest pack refuses", PostText("/api/preview/item", R"({"manifest": {"items": [], "colour": 1}})"), 422},
      {"a stream without the page's origin", c.Post("/api/preview/effect", no_origin, "{}", "application/json"), 403},
      {"a show without a cookie", c.Post("/api/preview/show", no_cookie, "{}", "application/json"), 403},
      {"a show too large", PostText("/api/preview/show", R"({"width": 3840, "height": 2160})"), 400},
      {"an effect beyond 116", PostText("/api/preview/effect", R"({"effect": 117})"), 400},
      {"a control without a show", PostText("/api/preview/show/control", R"({"action": "next"})"), 404},
      {"an unknown control", PostText("/api/preview/show/control", R"({"action": "rewind"})"), 400},
      {"music without a cookie", c.Get("/api/media?file=a.png", no_cookie), 403},
      {"music outside the folder", Get("/api/media?file=../a.wav"), 403},
      {"music that is a picture", Get("/api/media?file=a.png"), 415},
      {"music not there", Get("/api/media?file=none.wav"), 404},
  };
  for (auto& k : cases) {
    // ASSERT, so a failed request stops before its status is read.
    ASSERT_TRUE(k.result) << k.what;
    EXPECT_EQ(k.result->status, k.status) << k.what << ": " << k.result->body;
  }
}

// The parts of a multipart stream, read until `enough` says so.
std::vector<std::string> ReadParts(httplib::Client& c, const httplib::Headers& headers, const std::string& path,
                                   const std::string& body, const std::function<bool(const std::string&)>& enough) {
  std::string text;
  std::vector<std::string> parts;
  httplib::Request req;
  req.method = "POST";
  req.path = path;
  req.headers = headers;
  req.body = body;
  req.set_header("Content-Type", "application/json");
  // Collects the bytes and cuts them into parts at each boundary. Returning false cancels the
  // request, which ends the stream from the client's side.
  req.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
    text.append(data, size);
    // The search starts at 1, so the boundary that begins the buffer is not found again and each
    // part keeps its own boundary at its start.
    for (size_t at; (at = text.find("--lfframe\r\n", 1)) != std::string::npos;) {
      parts.push_back(text.substr(0, at));
      text.erase(0, at);
      if (enough(parts.back())) return false;
    }
    // A part whose headers have come may say enough before its picture has.
    if (const size_t end = text.find("\r\n\r\n"); end != std::string::npos && text.find("X-", 0) < end &&
                                                      enough(text.substr(0, end))) {
      // The unfinished part is kept whole, picture or not, and the request is stopped.
      parts.push_back(text);
      text.clear();
      return false;
    }
    return true;
  };
  c.send(req);
  // The last part has no boundary after it, so whatever remains, such as the closing JSON, is
  // added here.
  if (!text.empty()) parts.push_back(text);
  return parts;
}

TEST_F(Previews, AnEffectStreamsEveryPictureOfItsRunInOrderAndEnds) {
  Start();
  auto c = Client();
  const auto parts = ReadParts(c, Page(true), "/api/preview/effect",
                               R"({"index": 2, "effect": 9, "width": 96, "height": 64})",
                               [](const std::string&) { return false; });
  ASSERT_GE(parts.size(), 3u);
  std::vector<int> frames;
  for (const auto& p : parts) {
    // Nine characters skip "X-Frame: " to reach the frame's index.
    const size_t at = p.find("X-Frame: ");
    if (at != std::string::npos) frames.push_back(std::stoi(p.substr(at + 9)));
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), 0);
  EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
  // As many pictures as the run has: the old one, the effect's, the final frame.
  int64_t pictures = 0;
  // Plays the same effect at the same size with 24 steps, counting each picture the run produces.
  author::PlayEffectOffscreen(Bitmap32(96, 64), Bitmap32(96, 64), 9, 24, [&](int64_t, const Bitmap32&) { ++pictures; });
  // Indices run from 0, so the last index is one less than the picture count.
  EXPECT_EQ(frames.back(), pictures - 1);
  EXPECT_NE(parts.back().find(R"({"end": "done"})"), std::string::npos);
}

TEST_F(Previews, AShowStreamsFromTheItemAskedForObeysItsControlsAndEndsWhenThePageGoes) {
  Start();
  auto c = Client();
  // Waits up to 200 × 20 ms for the show's stream to exist, then sends pause, resume and next 100
  // ms apart.
  auto acted = std::async(std::launch::async, [&] {
    // Once the show plays: pause, play on, next.
    for (int i = 0; i < 200 && !server_->session().previews().current(); ++i) std::this_thread::sleep_for(20ms);
    std::vector<int> statuses;
    for (const char* action : {R"({"action": "pause"})", R"({"action": "resume"})", R"({"action": "next"})"}) {
      std::this_thread::sleep_for(100ms);
      const auto r = PostText("/api/preview/show/control", action);
      statuses.push_back(r ? r->status : 0);
    }
    return statuses;
  });
  // A minute an item: only "next" moves the show on within the test.
  Json manifest = ParseJsonText(kManifest);
  manifest.Set("settings", ParseJsonText(R"({"seconds": 60})"));
  const Json body = {{"manifest", manifest}, {"index", Json(1)}, {"width", Json(160)}, {"height", Json(90)}};
  std::vector<std::string> items;
  const auto started = std::chrono::steady_clock::now();
  const auto parts = ReadParts(c, Page(true), "/api/preview/show", WriteJson(body),
                               [&](const std::string& p) {
                                 // Eight characters skip "X-Item: ". One character is taken, which
                                 // is enough for these single-digit indices.
                                 const size_t at = p.find("X-Item: ");
                                 if (at != std::string::npos) items.push_back(p.substr(at + 8, 1));
                                 // Stops once the item differs from the first one. Cancelling the
                                 // request is how the page's leaving is simulated.
                                 return items.size() >= 2 && items.back() != items.front();
                               });
  // get waits for the control thread, and each control must have answered 200.
  EXPECT_EQ(acted.get(), (std::vector<int>{200, 200, 200}));
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items.front(), "1");
  EXPECT_EQ(items.back(), "2");
  // Far under a minute, so the show moved on through "next" and not through its 60 s timing.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  // The page went away: the stream is cancelled.
  const auto stream = server_->session().previews().current();
  ASSERT_TRUE(stream);
  // Allows up to 100 × 20 ms for the server to notice the cancelled request.
  for (int i = 0; i < 100 && !stream->done(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(stream->done());
}

}  // namespace
}  // namespace lf::studio
