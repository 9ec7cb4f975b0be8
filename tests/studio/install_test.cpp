// Try and Install: the hack's line in ~/.xscreensaver and nothing else, the
// registry values on Windows, the confirmation Install needs, and a try's
// temporary saver that goes when its player ends.

#include "studio/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <sstream>

#include "payload/path_text.h"
#include "studio/api.h"
#include "studio/player_process.h"
#include "studio/session.h"
#include "studio/try_run.h"
#include "studio/xscreensaver_config.h"
#include "support/test_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lf::studio {
namespace {

namespace fs = std::filesystem;

// Splits on '\n' only, so a CRLF line keeps its '\r' at the end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// `after` is `before` with lines added only (each of `added` once), or with
// the resource's own line changed where `header_changes`.
void ExpectOnlyAdded(const std::string& before, const std::string& after, const std::vector<std::string>& added) {
  // Removes one occurrence of each added line from the new text. What remains must equal the old
  // lines in their order, so this checks the content but not where the added lines went.
  std::vector<std::string> rest = LinesOf(after);
  for (const auto& a : added) {
    const auto it = std::find(rest.begin(), rest.end(), a);
    ASSERT_NE(it, rest.end()) << a << " not in\n" << after;
    rest.erase(it);
  }
  EXPECT_EQ(rest, LinesOf(before));
}

// A listed program: the quoted title, then the command, the saver's path and --root.
const std::string kEntry = "\"Holiday\"  /usr/bin/lumaframer play /home/ann/Holiday.scr --root";
// kListed carries the literal \n and a trailing backslash that continues the resource onto the
// next line. kLast ends without the backslash, as the final entry in a list.
const std::string kListed = "\t" + kEntry + "  \\n\\";
const std::string kLast = "\t" + kEntry + "  \\n";

TEST(XScreenSaverPrograms, OneLineIsAddedAndNothingElseChanges) {
  // The "textLiteral" line ends in a backslash, so the "programs:" line after it is part of that
  // value. The real resource header comes further down.
  const std::string continued =
      "# XScreenSaver Preferences File\n"
      "timeout:\t0:10:00\n"
      "textLiteral: a \\\n"
      "programs: continued here\n"  // a continuation, not the resource
      "mode:\t\trandom\n"
      "programs:\t\t\t\t\t\t\t      \\\n"
      "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
      "  - GL: \t\t\t\tsuperquadrics -root\t\t    \\n\\\n"
      "\t\t\t\tattraction -root\t\t\t    \\n\n"
      "\n"
      "pointerHysteresis: 10\n";
  // The entry goes into the real resource, not into the line that only continues textLiteral.
  const ProgramsEdit edit = AddProgram(continued, kEntry, "/home/ann/Holiday.scr");
  EXPECT_TRUE(edit.changed);
  ExpectOnlyAdded(continued, edit.text, {kListed});
  // Right after the resource's line, so that the list still runs on.
  EXPECT_NE(edit.text.find("      \\\n" + kListed + "\n\t\t\t\tmaze"), std::string::npos);

  // Listed already: the file as it was.
  const ProgramsEdit again = AddProgram(edit.text, kEntry, "/home/ann/Holiday.scr");
  // The entry is already present, so the text is returned unchanged and changed is false.
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.text, edit.text);

  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string expected;
  };
  // With no file, a new resource is made holding the entry as its last item. A missing resource is
  // appended after the final line, and a newline is supplied if the text lacks one. An empty
  // "programs:" becomes a header with the entry as its only item. A value written on the header
  // line moves onto its own line below the entry. In CRLF text the inserted line ends with '\n'
  // alone, while the other lines keep their CRLF.
  const Case cases[] = {
      {"no file", std::nullopt, "programs:\t\t\\\n" + kLast + "\n"},
      {"no programs: list", std::string("timeout: 0:10:00\nlock: False"),
       "timeout: 0:10:00\nlock: False\nprograms:\t\t\\\n" + kLast + "\n"},
      {"an empty list", std::string("a: 1\nprograms:\nb: 2\n"), "a: 1\nprograms:\t\t\\\n" + kLast + "\nb: 2\n"},
      {"a list on its own line", std::string("programs: maze -root\nb: 2\n"),
       "programs:\t\t\\\n" + kListed + "\n\tmaze -root\nb: 2\n"},
      {"CRLF lines", std::string("a: 1\r\nprograms: \\\r\n maze -root \\n\r\n"),
       "a: 1\r\nprograms: \\\r\n" + kListed + "\n maze -root \\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddProgram(c.file, kEntry, "/home/ann/Holiday.scr").text, c.expected) << c.what;
}

TEST(XScreenSaverPrograms, WordsForTheShell) {
  // A path with no special characters is left bare. A path with a space is single-quoted. An
  // embedded single quote closes the quote, is escaped, and reopens it.
  EXPECT_EQ(ShellWord("/usr/bin/lumaframer"), "/usr/bin/lumaframer");
  EXPECT_EQ(ShellWord("/home/ann/My Shows/a.scr"), "'/home/ann/My Shows/a.scr'");
  EXPECT_EQ(ShellWord("it's"), "'it'\\''s'");
  // The title loses its double quotes, the backslash and the trailing newline.
  EXPECT_EQ(ListedTitle("A \"quoted\\\" title\n"), "A quoted title");
}

// Where an install goes inside a scratch home: a saver folder, an
// XScreenSaver file and a registry key of the tests' own.
InstallPlaces PlacesIn(const test::ScratchDir& home, const char* folder) {
  // Every place lies under the scratch home. The registry key lies under a subtree that the
  // Windows tests delete when they finish.
  InstallPlaces places;
  places.folder = home / folder;
  places.settings_file = home / ".xscreensaver";
  places.command = "/usr/bin/lumaframer";
  places.registry_key = "Software\\Lumaframer tests\\Desktop";
  return places;
}

#ifndef _WIN32
TEST(Install, TheHacksLineGoesInAndTheFileIsKeptBesideIt) {
  test::ScratchDir home;
  InstallPlaces places = PlacesIn(home, "share");
  // An existing file with two programs, plus settings before and after them that must survive
  // unchanged.
  const std::string before = "mode:\t\trandom\nprograms:\t\t\\\n\t\tmaze -root   \\n\\\n\t\tattraction -root \\n\n\nlock: False\n";
  test::WriteFileBytes(places.settings_file, std::vector<uint8_t>(before.begin(), before.end()));
  const fs::path saver = places.folder / "My Show.scr";
  // The quotes in the title are expected to vanish from the listed line.
  const InstallReport r = RegisterSaver(saver, "My \"Show\"", places);
  const auto text = [](const fs::path& f) {
    const auto b = test::ReadFileBytes(f);
    return std::string(b.begin(), b.end());
  };
  // The saver's folder name has a space, so its path is single-quoted.
  const std::string line = "\t\"My Show\"  /usr/bin/lumaframer play '" + saver.string() + "' --root  \\n\\";
  ExpectOnlyAdded(before, text(places.settings_file), {line});
  // The file as it was is kept beside the original under a backup name.
  EXPECT_EQ(text(home / ".xscreensaver.lumaframer-backup"), before);
  EXPECT_EQ(r.changes.size(), 3u);
  // The first undo step points at the backup.
  EXPECT_NE(r.undo[0].find(".xscreensaver.lumaframer-backup"), std::string::npos);

  // Again: listed already, nothing written.
  const auto written = fs::last_write_time(places.settings_file);
  RegisterSaver(saver, "My Show", places);
  EXPECT_EQ(fs::last_write_time(places.settings_file), written);

  // No file before: one is made, no backup; undo says to delete it.
  test::ScratchDir fresh;
  places.settings_file = fresh / ".xscreensaver";
  // A fresh home with no settings file, to check the creation path.
  const InstallReport made = RegisterSaver(saver, "My Show", places);
  EXPECT_TRUE(fs::exists(places.settings_file));
  EXPECT_FALSE(fs::exists(fresh / ".xscreensaver.lumaframer-backup"));
  EXPECT_NE(made.undo[0].find("Delete"), std::string::npos);
}
#else
TEST(Install, TheSaverBecomesTheCurrentOneInTheRegistry) {
  test::ScratchDir folder;
  InstallPlaces places;
  places.folder = folder.path();
  places.registry_key = "Software\\Lumaframer tests\\Desktop";
  const fs::path saver = folder / "My Show.scr";
  // The saver file must exist for fs::equivalent to compare it with the stored path.
  test::WriteFileBytes(saver, {'M', 'Z'});
  const InstallReport r = RegisterSaver(saver, "My Show", places);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Lumaframer tests\\Desktop", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  wchar_t value[1024] = {};
  // RegQueryValueExW takes the buffer size in bytes, not in wide characters.
  DWORD size = sizeof(value);
  ASSERT_EQ(RegQueryValueExW(key, L"SCRNSAVE.EXE", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  // The stored path names the same file (in its short form where there is one).
  EXPECT_TRUE(fs::equivalent(fs::path(value), saver));
  // Reset, because the previous query replaced size with that value's length.
  size = sizeof(value);
  ASSERT_EQ(RegQueryValueExW(key, L"ScreenSaveActive", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(value), L"1");
  RegCloseKey(key);
  // Deletes the test subtree, so each run starts with its values unset.
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Lumaframer tests");
  EXPECT_EQ(r.changes.size(), 3u);
  // The second change reports that the test key had no earlier value.
  EXPECT_NE(r.changes[1].find("it was not set"), std::string::npos);
}
#endif

// A player that ends when told, and says whether the saver was there.
class FakePlayer final : public PlayerProcess {
 public:
  // Wait blocks on the promise's future until the test calls set_value. Stop does nothing, so only
  // the test decides when the player ends, and it exits with 0.
  explicit FakePlayer(std::promise<void>& end) : end_(end.get_future()) {}
  int Wait() override {
    end_.wait();
    return 0;
  }
  void Stop() override {}

 private:
  std::future<void> end_;
};

class TryAndInstall : public testing::Test {
 protected:
  void SetUp() override {
    // Gives the session a player file to pack, so a try or an install has something to build with.
    test::WriteFileBytes(dir_ / "player.exe", {'M', 'Z', 0, 0});
    test::WriteFileBytes(dir_ / "a.bmp", test::Bmp24File(4, 4, [](int32_t, int32_t) { return 0x336699u; }));
    // The title "My Show" names the saver file that Try and Install are expected to produce.
    const std::string manifest = R"({"title": "My Show", "items": ["a.bmp"]})";
    test::WriteFileBytes(dir_ / "lumaframer.json", std::vector<uint8_t>(manifest.begin(), manifest.end()));
    SessionOptions options;
    options.source = dir_.path();
    options.players = {dir_ / "player.exe"};
    options.thumb_workers = 1;
    session_ = std::make_unique<Session>(options);
  }
  ApiResponse Call(const char* method, const char* path, const std::string& body = "{}") {
    ApiRequest r;
    r.method = method;
    r.path = path;
    r.body = body;
    return HandleApi(*session_, r);
  }
  test::ScratchDir dir_;
  std::unique_ptr<Session> session_;
};

TEST_F(TryAndInstall, InstallNeedsTheConfirmationAndSaysWhatItChanged) {
  test::ScratchDir home;
  const InstallPlaces places = PlacesIn(home, "savers");
  session_->try_install().set_places(places);
  // None of these bodies carries a confirm of boolean true, so each is refused with 400 and
  // nothing is created on disk.
  for (const char* body : {"{}", R"({"confirm": false})", R"({"confirm": "yes"})"}) {
    EXPECT_EQ(Call("POST", "/api/install", body).status, 400) << body;
  }
  EXPECT_FALSE(fs::exists(places.folder));
  // What it will change, for the person to confirm.
  const Json plan = ParseJsonText(Call("GET", "/api/install").body);
  // The GET reports a two-step plan for the person to confirm, and its first step names the saver
  // file.
  ASSERT_EQ(plan.Find("plan")->items().size(), 2u);
  EXPECT_NE(plan.Find("plan")->items()[0].text().find("My Show.scr"), std::string::npos);
  // 202 means the install runs in the background. Wait lets it finish before its state is read.
  ASSERT_EQ(Call("POST", "/api/install", R"({"confirm": true})").status, 202);
  session_->try_install().Wait();
  const Json status = ParseJsonText(Call("GET", "/api/install").body);
  const Json* install = status.Find("install");
  ASSERT_EQ(install->Find("state")->text(), "done") << WriteJson(status);
  EXPECT_TRUE(fs::exists(places.folder / "My Show.scr"));
  // Lower bounds only, because the recorded changes and undo steps differ between the XScreenSaver
  // and registry paths.
  EXPECT_GE(install->Find("changes")->items().size(), 2u);
  EXPECT_GE(install->Find("undo")->items().size(), 1u);
#ifdef _WIN32
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Lumaframer tests");
#endif
}

TEST_F(TryAndInstall, ATryPlaysATemporarySaverThatGoesWhenThePlayerEnds) {
  std::promise<void> end;
  std::promise<fs::path> played;
  // The starter receives the temporary saver's path once it has been built. It checks the file is
  // there, hands the path to the test and returns a player that ends only on the promise.
  session_->try_install().set_player_starter([&](const fs::path& saver) {
    EXPECT_TRUE(fs::exists(saver));
    played.set_value(saver);
    return std::make_unique<FakePlayer>(end);
  });
  ASSERT_EQ(Call("POST", "/api/try").status, 202);
  // Blocks until the starter has run, so the try is certainly playing.
  const fs::path saver = played.get_future().get();
  EXPECT_EQ(saver.filename(), "My Show.scr");
  // A second try while the first is still running is refused with 409.
  EXPECT_EQ(Call("POST", "/api/try").status, 409);  // one at a time
  // Ends the player. Wait then lets the try finish removing its temporary saver and folder.
  end.set_value();
  session_->try_install().Wait();
  EXPECT_FALSE(fs::exists(saver));
  EXPECT_FALSE(fs::exists(saver.parent_path()));
  const Json status = ParseJsonText(Call("GET", "/api/install").body);
  EXPECT_EQ(status.Find("try")->Find("state")->text(), "ended");
  EXPECT_FALSE(status.Find("busy")->as_bool());
}

// A try builds apart from the user's Build: its progress comes as its own
// events, and a Build started during it runs beside it and alone fills the
// build events and GET /api/build.
TEST_F(TryAndInstall, ATrysBuildIsNeverTakenForTheUsersBuild) {
  // Opened before the try starts, so every event from both the try and the build is queued for
  // reading at the end.
  const auto stream = session_->events().Open();
  std::promise<void> end;
  std::promise<fs::path> played;
  session_->try_install().set_player_starter([&](const fs::path& saver) {
    played.set_value(saver);
    return std::make_unique<FakePlayer>(end);
  });
  ASSERT_EQ(Call("POST", "/api/try").status, 202);
  const fs::path tried = played.get_future().get();
  // The user's Build is accepted while the try is still playing, so the two run side by side.
  ASSERT_EQ(Call("POST", "/api/build").status, 202);
  // The build finishes before the try's player is told to end.
  session_->builder().Wait();
  end.set_value();
  session_->try_install().Wait();
  const Json build = *ParseJsonText(Call("GET", "/api/build").body).Find("build");
  ASSERT_TRUE(build.Find("result")->is_object()) << WriteJson(build);
  // The build's result is the project's own saver, named from the title in the project folder, not
  // the try's temporary copy.
  EXPECT_TRUE(fs::equivalent(PathFromText(build.Find("result")->Find("path")->text()), dir_ / "My Show.scr"));

  std::vector<std::string> results;
  bool try_progress = false;
  // A zero timeout drains the events already queued without waiting for more.
  while (const auto e = stream->Next(std::chrono::milliseconds(0))) {
    const Json data = ParseJsonText(e->data);
    if (e->type == "result") results.push_back(data.Find("path")->text());
    if (e->type == "try" && data.Find("progress") != nullptr) {
      try_progress = true;
      EXPECT_EQ(data.Find("state")->text(), "building");
      EXPECT_EQ(PathFromText(data.Find("saver")->text()), tried);
    }
  }
  EXPECT_TRUE(try_progress);
  // Exactly one build result arrives, and it is the user's Build, not the try's.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], build.Find("result")->Find("path")->text());
}

}  // namespace
}  // namespace lf::studio
