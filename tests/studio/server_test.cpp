// The studio's server through real HTTP requests on a free port: the rules of
// security, the project's API, uploads, and how the studio ends.

#include "studio/server.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "studio/json_doc.h"
#include "studio/studio_server_fixture.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Makes missing parent folders, then writes the bytes exactly as given.
void Touch(const fs::path& file, const std::string& text = "x") {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Named for what its tests are about: the studio as a whole.
using Studio = StudioServerTest;

TEST_F(Studio, RequestsWithoutTheRightHostSessionOriginOrTypeAreRefused) {
  Touch(project_ / "a.jpg");
  Start();
  auto c = Client();
  const std::string json = "{}";
  struct Case {
    const char* what;
    httplib::Result result;
  };
  // Each variant starts from Page(true) and loses or replaces exactly one header, so a refusal can
  // come only from that header.
  httplib::Headers wrong_host = Page(true);
  wrong_host.erase("Host");
  wrong_host.emplace("Host", "attacker.example:" + std::to_string(server_->port()));
  httplib::Headers no_cookie = Page(true);
  no_cookie.erase("Cookie");
  httplib::Headers other_origin = Page(true);
  other_origin.erase("Origin");
  other_origin.emplace("Origin", "http://127.0.0.1:1");
  httplib::Headers no_custom = Page(true);
  no_custom.erase("X-Lumaframer");
  // Every request is sent while the array is built, before any check runs.
  Case cases[] = {
      {"a wrong Host", c.Get("/api/project", wrong_host)},
      {"no cookie, a read", c.Get("/api/project", no_cookie)},
      {"no cookie, the page", c.Get("/", no_cookie)},
      {"a wrong token", c.Get("/launch?token=00000000000000000000000000000000", no_cookie)},
      {"a cross-origin POST", c.Post("/api/quit", other_origin, json, "application/json")},
      {"a form-encoded POST", c.Post("/api/quit", Page(true), "a=b", "application/x-www-form-urlencoded")},
      {"a text POST", c.Post("/api/quit", Page(true), json, "text/plain")},
      {"a POST without the header", c.Post("/api/quit", no_custom, json, "application/json")},
      {"no cookie, the music", c.Get("/api/music", no_cookie)},
      {"a cross-origin fit", c.Post("/api/fit_music", other_origin, R"({"mode":"even"})", "application/json")},
      {"a cross-origin try", c.Post("/api/try", other_origin, json, "application/json")},
      {"a try without the header", c.Post("/api/try", no_custom, json, "application/json")},
      {"a cross-origin install", c.Post("/api/install", other_origin, R"({"confirm":true})", "application/json")},
      {"a form-encoded install", c.Post("/api/install", Page(true), "confirm=true", "application/x-www-form-urlencoded")},
      {"no cookie, the install's state", c.Get("/api/install", no_cookie)},
  };
  for (auto& k : cases) {
    ASSERT_TRUE(k.result) << k.what;
    // Each refusal is a 403 with a JSON error string and no CORS header, so no other origin may
    // read it.
    EXPECT_EQ(k.result->status, 403) << k.what;
    EXPECT_TRUE(Body(k.result).Find("error")->is_string()) << k.what;
    EXPECT_FALSE(k.result->has_header("Access-Control-Allow-Origin")) << k.what;
  }
  // None of them ended the studio.
  EXPECT_EQ(run_.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(Get("/api/project")->status, 200);
}

TEST_F(Studio, EveryAnswerCarriesThePolicyHeaders) {
  Start();
  // These cover the page, an API answer, an unknown API path and an unknown static file, so 404s
  // carry the headers too.
  for (const char* path : {"/", "/api/project", "/api/nothing", "/nothing.js"}) {
    const auto r = Get(path);
    ASSERT_TRUE(r) << path;
    // rfind from position 0 tests that the policy starts with this directive.
    EXPECT_EQ(r->get_header_value("Content-Security-Policy").rfind("default-src 'self';", 0), 0u) << path;
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer") << path;
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin")) << path;
  }
  // API answers must not be cached.
  EXPECT_EQ(Get("/api/project")->get_header_value("Cache-Control"), "no-store");
  const auto missing = Get("/api/nothing");
  EXPECT_EQ(missing->status, 404);
  EXPECT_TRUE(Body(missing).Find("error")->is_string());
}

TEST_F(Studio, EveryPathTakingEndpointRefusesNamesOutsideTheProject) {
  test::ScratchDir outside;
  Touch(outside / "secret.jpg");
  Touch(project_ / "a.jpg");
#ifndef _WIN32
  // The link is only created off Windows; there, "link/secret.jpg" names nothing.
  fs::create_directory_symlink(outside.path(), project_ / "link");
#endif
  Start();
  const std::string secret = (outside / "secret.jpg").string();
  for (const std::string& name :
       {std::string("../secret.jpg"), secret, std::string("link/secret.jpg"), std::string("C:/Windows/win.ini"),
        std::string("%5c%5cserver%5cshare%5cx.jpg"), std::string("a.jpg%00.png")}) {
    const auto thumb = Get("/api/thumb?file=" + name);
    ASSERT_TRUE(thumb) << name;
    // A 404 is accepted too, since either way nothing is served.
    EXPECT_TRUE(thumb->status == 403 || thumb->status == 404) << name << " " << thumb->status;
    const auto relink = Post("/api/relink", {{"folder", Json(name)}});
    EXPECT_TRUE(relink->status == 403 || relink->status == 404) << name << " " << relink->status;
    auto c = Client();
    const auto upload = c.Post(("/api/upload?name=" + name).c_str(), Page(true), "x", "application/octet-stream");
    // A name is cut to its last part: nothing is written outside.
    EXPECT_TRUE(upload->status == 200 || upload->status >= 400) << name;
  }
  const Json project = Body(Get("/api/project"));
  Json manifest = *project.Find("manifest");
  // Adds an absolute path outside the project as an item through the manifest API.
  manifest.Find("items")->Push(Json(secret));
  const auto edit = Post("/api/manifest", {{"manifest", manifest}, {"revision", *project.Find("revision")}});
  EXPECT_EQ(edit->status, 403);
  EXPECT_FALSE(fs::exists(outside / "x"));
  // The outside folder still holds only secret.jpg, so no upload or edit wrote there.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
}

TEST_F(Studio, APageOnAnotherPortCannotReadTheProject) {
  Touch(project_ / "a.jpg");
  Start();
  // What a browser sends for a page of another origin: its Origin, the
  // studio's Host, and no cookie (SameSite=Strict keeps it back).
  httplib::Headers foreign{{"Host", host_}, {"Origin", "http://127.0.0.1:8000"}};
  auto c = Client();
  const auto r = c.Get("/api/project", foreign);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  // Nothing of the project, not even a file name, appears in the refusal.
  EXPECT_EQ(r->body.find("a.jpg"), std::string::npos);
  EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
}

TEST_F(Studio, EditsAreSavedAndUndoneAndAStaleRevisionGetsTheCurrentProject) {
  Touch(project_ / "b.jpg");
  Touch(project_ / "a.jpg");
  Start();
  Json project = Body(Get("/api/project"));
  // A folder without a manifest uses this default name.
  EXPECT_EQ(project.Find("manifest_name")->text(), "lumaframer.json");
  Json manifest = *project.Find("manifest");
  const int64_t revision = project.Find("revision")->as_int(-1);
  manifest.Set("author", Json("Ann"));
  const auto saved = Post("/api/manifest", {{"manifest", manifest}, {"revision", Json(revision)}});
  ASSERT_EQ(saved->status, 200);
  // Each accepted edit raises the revision by one and makes it undoable.
  EXPECT_EQ(Body(saved).Find("revision")->as_int(-1), revision + 1);
  EXPECT_TRUE(Body(saved).Find("can_undo")->as_bool());
  const auto stale = Post("/api/manifest", {{"manifest", manifest}, {"revision", Json(revision)}});
  // A stale revision gets 409 with the current project, which already holds "Ann", so the page can
  // start again from it.
  EXPECT_EQ(stale->status, 409);
  EXPECT_EQ(Body(stale).Find("manifest")->Find("author")->text(), "Ann");

  // Flush makes the background write finish before the file is read.
  server_->session().saver().Flush();
  std::ifstream in(project_ / "lumaframer.json");
  std::ostringstream text;
  text << in.rdbuf();
  const Json on_disk = ParseJsonText(text.str());
  EXPECT_EQ(on_disk.Find("author")->text(), "Ann");

  const auto undone = Post("/api/undo", Json::Object());
  // Undo takes the manifest back to having no author field.
  EXPECT_EQ(Body(undone).Find("manifest")->Find("author"), nullptr);
  const auto redone = Post("/api/redo", Json::Object());
  EXPECT_EQ(Body(redone).Find("manifest")->Find("author")->text(), "Ann");
}

TEST_F(Studio, ThumbnailsCatalogueSortCaptionsAndRelinkAnswerOverHttp) {
  // The left half is one colour and the right half another.
  const auto picture = test::Bmp24File(64, 48, [](int32_t x, int32_t) { return x < 32 ? 0xE01010u : 0x1010E0u; });
  for (const char* name : {"b 10.bmp", "b 2.bmp", "moved/c.bmp"}) {
    fs::create_directories((project_ / name).parent_path());
    test::WriteFileBytes(project_ / name, picture);
  }
  Touch(project_ / "lumaframer.json", R"({"title": "Trip", "items": ["b 10.bmp", "b 2.bmp", "old/c.bmp"]})");
  Start();
  auto items = [](const httplib::Result& r) {
    std::vector<std::string> out;
    const Json project = Body(r);
    for (const auto& i : project.Find("manifest")->Find("items")->items())
      out.push_back(i.is_string() ? i.text() : i.Find("file")->text());
    return out;
  };

  // %20 encodes the space in "b 2.bmp".
  const auto thumb = Get("/api/thumb?file=b%202.bmp&size=100");
  ASSERT_EQ(thumb->status, 200) << thumb->body;
  EXPECT_EQ(thumb->get_header_value("Content-Type"), "image/jpeg");
  // The thumbnail's first two bytes must match its declared image type.
  EXPECT_EQ(thumb->body.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(Get("/api/thumb?file=none.bmp")->status, 404);
  // A size that is not a number gives 400, and an unknown file gives 404.
  EXPECT_EQ(Get("/api/thumb?file=b%202.bmp&size=x")->status, 400);

  const Json catalogue = Body(Get("/api/catalogue"));
  EXPECT_EQ(catalogue.Find("effects")->items().size(), 116u);
  EXPECT_EQ(catalogue.Find("settings")->items().size(), 13u);

  const auto sorted = Post("/api/sort", {{"by", Json("name")}});
  ASSERT_EQ(sorted->status, 200) << sorted->body;
  // Name order is natural, with "b 2" before "b 10", and the missing old/c.bmp keeps its place.
  EXPECT_EQ(items(sorted), (std::vector<std::string>{"b 2.bmp", "b 10.bmp", "old/c.bmp"}));
  EXPECT_TRUE(Body(sorted).Find("can_undo")->as_bool());
  // Size is not a sort key the server accepts.
  EXPECT_EQ(Post("/api/sort", {{"by", Json("size")}})->status, 400);

  Json which = Json::Array();
  which.Push(Json(0));
  which.Push(Json(1));
  const auto captioned = Post("/api/captions", {{"items", which}, {"pattern", Json("{name} \xC2\xB7 {date}")}});
  ASSERT_EQ(captioned->status, 200) << captioned->body;
  const Json captioned_project = Body(captioned);
  const Json& first = captioned_project.Find("manifest")->Find("items")->items()[0];
  // Item 0 after the sort is "b 2.bmp", so {name} gives its name without the extension.
  EXPECT_EQ(first.Find("caption")->Find("text")->text(), "b 2");
  which.Push(Json(3));
  // Index 3 is past the three items and {when} is not a known placeholder, so both get 400.
  EXPECT_EQ(Post("/api/captions", {{"items", which}, {"pattern", Json("{name}")}})->status, 400);
  EXPECT_EQ(Post("/api/captions", {{"items", which}, {"pattern", Json("{when}")}})->status, 400);

  // Relink looks in "moved" for missing items by file name: old/c.bmp becomes moved/c.bmp, and the
  // answer lists the old names it replaced.
  const auto relinked = Post("/api/relink", {{"folder", Json("moved")}});
  ASSERT_EQ(relinked->status, 200) << relinked->body;
  EXPECT_EQ(WriteJson(*Body(relinked).Find("relinked")), R"(["old/c.bmp"])");
  EXPECT_EQ(items(relinked)[2], "moved/c.bmp");
  EXPECT_EQ(Post("/api/relink", {{"folder", Json("nowhere")}})->status, 404);

  EXPECT_TRUE(Body(Post("/api/heartbeat", Json::Object())).Find("ok")->as_bool());
  // Undo reverts only the relink, the last change.
  EXPECT_EQ(items(Post("/api/undo", Json::Object()))[2], "old/c.bmp");
}

// What a page reads from the event stream, as it comes.
class EventReader {
 public:
  // The thread starts in the initializer list, so thread_ is declared last and client_, mutex_ and
  // text_ already exist when it runs.
  explicit EventReader(httplib::Client client, httplib::Headers headers)
      : client_(std::move(client)), thread_([this, headers] {
          // Get blocks for the stream's whole life, and returning true from the callback keeps it
          // reading.
          client_.Get("/api/events", headers, [this](const char* data, size_t size) {
            std::lock_guard lock(mutex_);
            text_.append(data, size);
            return true;
          });
        }) {}
  ~EventReader() {
    // Stopping the client ends the blocking Get, so join can return.
    client_.stop();
    thread_.join();
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }
  // Polls the text every 50 ms until what appears or limit passes.
  bool WaitFor(const std::string& what, std::chrono::seconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (text().find(what) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

 private:
  httplib::Client client_;
  std::mutex mutex_;
  std::string text_;
  std::thread thread_;
};

TEST_F(Studio, ABuildReportsOnTheEventStreamCancelsCleanlyAndHoldsTheEnd) {
  test::ScratchDir programs;
  // The build is given this file as its player through options.players.
  test::WriteFileBytes(programs / "player.exe", {'M', 'Z', 0, 0});
  Json items = Json::Array();
  for (int i = 0; i < 12; ++i) {
    std::string name = "p";
    name += std::to_string(i) + ".bmp";
    // Twelve 1200 × 1200 pictures with varied pixels keep the build running long enough to cancel
    // it and to quit during it.
    test::WriteFileBytes(project_ / name, test::Bmp24File(1200, 1200, [i](int32_t x, int32_t y) {
      return static_cast<uint32_t>((x * 7 + y * 13 + i * 101) & 0xFFFFFF);
    }));
    items.Push(Json(name));
  }
  Touch(project_ / "lumaframer.json", WriteJson({{"title", Json("Trip")}, {"items", items}}));
  SessionOptions options;
  options.players = {programs / "player.exe"};
  Start(options);
  EventReader events(Client(), Page());
  // Waiting for hello means the stream is open before any build event could be sent.
  ASSERT_TRUE(events.WaitFor("event: hello", 10s));
  // True when the project folder holds no .scr file and nothing named after the title, so a
  // cancelled build left no output.
  auto no_saver = [&] {
    for (const auto& e : fs::directory_iterator(project_.path()))
      if (e.path().extension() == ".scr" || e.path().filename().string().find("Trip") != std::string::npos)
        return false;
    return true;
  };

  const auto started = Post("/api/build", Json::Object());
  ASSERT_EQ(started->status, 202) << started->body;
  EXPECT_EQ(Post("/api/build", Json::Object())->status, 409);  // one build at a time
  ASSERT_EQ(Post("/api/build/cancel", Json::Object())->status, 200);
  ASSERT_TRUE(events.WaitFor("event: build-cancelled", 60s)) << events.text();
  EXPECT_TRUE(no_saver());

  ASSERT_EQ(Post("/api/build", Json::Object())->status, 202);
  const auto quit = Post("/api/quit", Json::Object());
  ASSERT_EQ(quit->status, 200);
  // Quit during a build answers at once, with after_build telling the page the studio will end
  // when the build does.
  EXPECT_TRUE(Body(quit).Find("after_build")->as_bool());
  const auto after_quit = Post("/api/build", Json::Object());  // none after Quit
  EXPECT_EQ(after_quit->status, 409);
  // Once Quit is accepted no new build starts, and the refusal says the studio is ending.
  EXPECT_NE(after_quit->body.find("ending"), std::string::npos) << after_quit->body;
  // The studio stays while the build runs, then ends.
  for (;;) {
    const bool ended = run_.wait_for(0s) == std::future_status::ready;
    const bool building = server_->session().builder().running();
    // The server must never be seen ended while the build still runs.
    ASSERT_FALSE(ended && building);
    if (ended) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(run_.get(), "the page's Quit");
  const std::string seen = events.text();
  // The stream must show build progress, then the result, then end, in that order.
  const size_t progress = seen.find("event: build\n"), result = seen.find("event: result"), end = seen.find("event: end");
  EXPECT_NE(progress, std::string::npos) << seen;
  EXPECT_LT(progress, result);
  ASSERT_NE(result, std::string::npos) << seen;
  EXPECT_LT(result, end);
  EXPECT_NE(end, std::string::npos);
  // The finished build left Trip.scr, named after the title.
  EXPECT_TRUE(fs::exists(project_ / "Trip.scr"));
}

TEST_F(Studio, UploadsGetFreeNamesAndRefusedOnesLeaveNothing) {
  Start();
  auto c = Client();
  auto upload = [&](const std::string& name, const std::string& bytes) {
    return c.Post(("/api/upload?name=" + name).c_str(), Page(true), bytes, "application/octet-stream");
  };
  // The body carries the raw bytes and the query carries the name.
  const auto first = upload("IMG_1.jpg", "\xFF\xD8\xFF");
  ASSERT_EQ(first->status, 200);
  EXPECT_EQ(Body(first).Find("name")->text(), "IMG_1.jpg");
  // A taken name gets " (2)" before its extension.
  EXPECT_EQ(Body(upload("IMG_1.jpg", "\xFF\xD8\xFF")).Find("name")->text(), "IMG_1 (2).jpg");
  // An executable's extension is refused as an unsupported type, 415.
  EXPECT_EQ(upload("run.exe", "MZ")->status, 415);
  // CON is a reserved device name on Windows, so it is refused on every system.
  EXPECT_EQ(upload("CON.jpg", "x")->status, 400);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(project_.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the two accepted uploads and the .lumaframer folder exist, and that folder is empty, so
  // refused uploads left no partial files behind.
  EXPECT_EQ(names, (std::vector<std::string>{".lumaframer", "IMG_1 (2).jpg", "IMG_1.jpg"}));
  EXPECT_TRUE(fs::is_empty(project_ / ".lumaframer"));
}

TEST_F(Studio, QuitEndsTheStudioAndTellsTheOpenPages) {
  Start();
  std::promise<std::string> events;
  std::thread reader([&] {
    std::string seen;
    auto c = Client();
    c.Get("/api/events", Page(), [&](const char* data, size_t size) {
      seen.append(data, size);
      return true;
    });
    events.set_value(seen);
  });
  // Gives the reader time to connect before Quit, so it can see hello and then end.
  std::this_thread::sleep_for(300ms);
  const auto quit = Post("/api/quit", Json::Object());
  ASSERT_EQ(quit->status, 200);
  ASSERT_EQ(run_.wait_for(10s), std::future_status::ready);
  // run_ yields the reason the studio ended.
  EXPECT_EQ(run_.get(), "the page's Quit");
  reader.join();
  const std::string seen = events.get_future().get();
  EXPECT_NE(seen.find("event: hello"), std::string::npos);
  EXPECT_NE(seen.find("event: end"), std::string::npos) << seen;
}

TEST_F(Studio, CtrlCAndTheAbsenceOfPagesEndTheStudio) {
  SessionOptions options;
  // With a 1.5 s idle limit, 2.5 s of waiting would end the studio if the open stream did not
  // count as a page.
  options.idle_limit = 1500ms;
  Start(options);
  // An open event stream is a page: the studio stays.
  httplib::Client stream = Client();
  std::thread page([&] { stream.Get("/api/events", Page(), [&](const char*, size_t) { return true; }); });
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(run_.wait_for(0s), std::future_status::timeout);
  stream.stop();  // the page closes
  page.join();
  // After the stream closes, the studio ends by itself with a reason naming the missing page.
  ASSERT_EQ(run_.wait_for(20s), std::future_status::ready);
  EXPECT_NE(run_.get().find("no page"), std::string::npos);
  // The first server is freed before the next one starts.
  server_.reset();

  Start();
  // Raising the fixture's interrupt count to one ends the running studio.
  interrupts_ = 1;
  ASSERT_EQ(run_.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(run_.get(), "Ctrl+C");
}

TEST_F(Studio, APortInUseIsNamed) {
  Start();
  SessionOptions options;
  options.source = project_.path();
  try {
    // Opening a second server on the same port must throw a message naming the port and what to do
    // about it.
    StudioServer second(options, server_->port());
    ADD_FAILURE() << "two servers on one port";
  } catch (const StudioError& e) {
    EXPECT_EQ(std::string(e.what()), "port " + std::to_string(server_->port()) +
                                         " is in use: choose another with --port, or leave it out for a free one");
  }
}

TEST_F(Studio, TheMusicLengthsSayCountingUntilTheEffectsFramesAreCounted) {
  Touch(project_ / "a.jpg");
  Touch(project_ / "b.jpg");
  Start();
  // All 116 effects on a large screen take seconds to count: asked at once,
  // the lengths are being counted and a fit waits for them.
  const auto counting = Get("/api/music?screen_width=3840&screen_height=2160");
  ASSERT_EQ(counting->status, 200);
  ASSERT_NE(Body(counting).Find("counting"), nullptr) << counting->body;
  EXPECT_TRUE(Body(counting).Find("counting")->as_bool());
  const auto fit = Post("/api/fit_music", {{"mode", Json("even")}, {"screen_width", Json(3840)}});
  // A fit needs the lengths, so while they are being counted it gets 503.
  EXPECT_EQ(fit->status, 503) << fit->body;

  // The page's screen is counted ahead of what was asked before it.
  ASSERT_EQ(Post("/api/screen", {{"screen_width", Json(160)}, {"screen_height", Json(90)}})->status, 200);
  Json lengths;
  // Polls up to 1200 times at 50 ms, one minute in all, until the answer stops saying counting.
  for (int tries = 0; tries < 1200; ++tries) {
    lengths = Body(Get("/api/music?screen_width=160&screen_height=90"));
    if (lengths.Find("counting") == nullptr) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(lengths.Find("transition_ms"), nullptr) << WriteJson(lengths);
  EXPECT_GT(lengths.Find("transition_ms")->as_int(-1), 0);
  // Two pictures give one transition.
  EXPECT_EQ(lengths.Find("transitions")->as_int(-1), 1);
  // A zero width is refused.
  EXPECT_EQ(Post("/api/screen", {{"screen_width", Json(0)}})->status, 400);
  // The test ends while the large screen is still being counted: the studio stops at once.
}

}  // namespace
}  // namespace lf::studio
