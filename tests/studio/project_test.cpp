/*
 * Tests Project and AutoSaver. Project opens a folder or a manifest file and keeps the manifest as
 * Json with a revision and an undo and redo history. It checks names and fields, and it passes
 * each changed manifest text to the listener given to OnChange rather than writing the file
 * itself. AutoSaver writes the newest text it was given to one file and reports when writing fails
 * and when it works again. Each test works in its own ScratchDir.
 */
#include "studio/project.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "studio/autosave.h"
#include "support/test_files.h"

namespace lf::studio {
namespace {

namespace fs = std::filesystem;

// Parent folders are made first so a test can name a nested path, and binary mode keeps the bytes
// exactly as given, with no newline translation.
void Touch(const fs::path& file, const std::string& text = "x") {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ItemNames(const Json& manifest) {
  std::vector<std::string> out;
  // Every manifest listed here holds only plain-string items, so each item's text is its file
  // name.
  for (const auto& item : manifest.Find("items")->items()) out.push_back(item.text());
  return out;
}

TEST(Project, AFolderStartsAProjectInNaturalOrderWrittenOnlyOnTheFirstChange) {
  test::ScratchDir dir;
  for (const char* name : {"IMG 10.jpg", "img 2.JPG", "IMG 1.jpg", "clip.avi", "notes.txt", ".hidden.jpg"})
    Touch(dir / name);
  Project project(dir.path());
  const Project::State state = project.Current();
  // Digit runs compare as numbers and case is ignored, so "IMG 1" < "img 2" < "IMG 10", where a
  // byte-wise sort would put "IMG 10" first.
  EXPECT_EQ(ItemNames(state.manifest), (std::vector<std::string>{"clip.avi", "IMG 1.jpg", "img 2.JPG", "IMG 10.jpg"}));
  EXPECT_EQ(state.manifest.Find("title")->text(), dir.path().filename().string());
  EXPECT_FALSE(state.can_undo);
  EXPECT_FALSE(fs::exists(dir / kDefaultManifestName));

  std::vector<std::string> written;
  project.OnChange([&](const std::string& text, int64_t) { written.push_back(text); });
  project.Change([](Json& m) { m.Set("author", Json("Me")); });
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(ParseJsonText(written[0]).Find("author")->text(), "Me");
  project.Change([](Json&) {});  // no change, no step and nothing to write
  EXPECT_EQ(written.size(), 1u);
}

TEST(Project, AHandWrittenManifestComesBackUnchangedButForTheEdit) {
  test::ScratchDir dir;
  // Irregular spacing, key order and fields the edit never touches let the test see whether they
  // survive a Replace.
  const std::string text = "{\"items\": [\"a.jpg\"],\n  \"title\":\"Trip\", \"settings\": {\"seconds\": 7, \"loop\": false},"
                           " \"effects\": [3, 1]}";
  Touch(dir / "show.json", text);
  Project project(dir / "show.json");
  EXPECT_EQ(project.folder(), dir.path());
  EXPECT_EQ(project.manifest_name(), "show.json");
  Json edited = project.Current().manifest;
  edited.Find("settings")->Set("seconds", Json(9));
  std::string written;
  project.OnChange([&](const std::string& t, int64_t) { written = t; });
  ASSERT_TRUE(project.Replace(edited, project.Current().revision));
  Json expected = ParseJsonText(text);
  expected.Find("settings")->Set("seconds", Json(9));
  // The texts are compared as parsed Json, so spacing may change, but every other value must come
  // back as it was.
  EXPECT_EQ(ParseJsonText(written), expected);
  EXPECT_EQ(Slurp(dir / "show.json"), text);  // the project writes through its saver only
}

TEST(Project, AStaleRevisionIsRefusedAndHistoryUndoesAndRedoes) {
  test::ScratchDir dir;
  Touch(dir / "a.jpg");
  Project project(dir.path());
  const int64_t first = project.Current().revision;
  // kHistorySteps + 5 changes overflow the history: with author set to "1" through "N+5", where N
  // is kHistorySteps, only the last N steps can be undone, which ends at "5".
  for (int i = 1; i <= static_cast<int>(kHistorySteps) + 5; ++i)
    project.Change([&](Json& m) { m.Set("author", Json(std::to_string(i))); });
  // A stale revision gives false rather than an exception, unlike a refused name.
  EXPECT_FALSE(project.Replace(Json::Object(), first));
  int undone = 0;
  while (project.Undo()) ++undone;
  EXPECT_GE(undone, 100);
  EXPECT_EQ(undone, static_cast<int>(kHistorySteps));
  EXPECT_EQ(project.Current().manifest.Find("author")->text(), "5");
  EXPECT_TRUE(project.Redo());
  EXPECT_EQ(project.Current().manifest.Find("author")->text(), "6");
  // A new change drops what could be redone.
  project.Change([](Json& m) { m.Set("author", Json("new")); });
  EXPECT_FALSE(project.Current().can_redo);
  EXPECT_FALSE(project.Redo());
}

TEST(Project, NamesOutsideTheFolderComeOnlyFromTheUsersOwnManifest) {
  test::ScratchDir dir;
  Touch(dir / "p" / "m.json", R"({"music": ["../song.mp3"], "items": ["a.jpg"]})");
  Project project(dir / "p" / "m.json");
  Json m = project.Current().manifest;
  m.Find("items")->Push(Json("b.jpg"));
  // A name already in the opened manifest is kept even though it leaves the folder; only the added
  // "b.jpg" is checked as new.
  EXPECT_TRUE(project.Replace(m, project.Current().revision));  // its own "../song.mp3" stays
  // Each name leaves the folder a different way: parent steps, a Unix absolute path, a drive
  // letter, a climb past the top through a subfolder, and a network share.
  for (const char* name : {"../other.jpg", "/etc/passwd", "C:/x.jpg", "sub/../../x.jpg", "\\\\host\\share\\x.jpg"}) {
    Json bad = project.Current().manifest;
    bad.Find("items")->Push(Json(name));
    try {
      project.Replace(bad, project.Current().revision);
      ADD_FAILURE() << name << " accepted";
    } catch (const StudioError& e) {
      // A refused name throws StudioError with status 403, while a false return from Replace is
      // kept for stale revisions.
      EXPECT_EQ(e.status(), 403) << name;
    }
  }
}

TEST(Project, ProblemsAndFilesNameTheirMember) {
  test::ScratchDir dir;
  // These leading bytes pass the content check for .jpg, as the absent "items[0]" problem below
  // shows.
  Touch(dir / "a.jpg", "\xFF\xD8\xFF\xE0");
  Touch(dir / "fake.png", "not a png");
  Touch(dir / "extra" / "c.png", "x");
  Touch(dir / "m.json",
        R"({"items": ["a.jpg", {"file": "gone.jpg", "seconds": -1}, "fake.png"], "settings": {"speed": 1},
            "exit_link": "file:///bin/sh", "website": "www.example.com"})");
  Project project(dir / "m.json");
  std::map<std::string, std::string> problems;
  // Problem paths use dotted field names and zero-based bracketed indexes, so "items[1].seconds"
  // is the second item's seconds.
  for (const auto& p : project.Problems()) problems[p.path] = p.message;
  EXPECT_NE(problems["settings.speed"].find("unknown field \"speed\""), std::string::npos);
  EXPECT_NE(problems["items[1].seconds"].find("-1 is outside 0 to 86400"), std::string::npos);
  EXPECT_NE(problems["items[1].file"].find("gone.jpg: no such file"), std::string::npos);
  EXPECT_NE(problems["items[2]"].find("the content is not what its extension .png says"), std::string::npos);
  EXPECT_EQ(problems.count("items[0]"), 0u);
  EXPECT_NE(problems["exit_link"].find("not a web address"), std::string::npos);
  EXPECT_EQ(problems.count("website"), 0u);

  std::map<std::string, ProjectFile> files;
  // Files lists files found in the folder (subfolders with forward slashes) and named files that
  // are missing, but not the manifest itself.
  for (const auto& f : project.Files()) files[f.name] = f;
  EXPECT_TRUE(files["gone.jpg"].missing);
  EXPECT_TRUE(files["gone.jpg"].used);
  EXPECT_FALSE(files["a.jpg"].missing);
  EXPECT_EQ(files["a.jpg"].size, 4u);
  EXPECT_FALSE(files["extra/c.png"].used);
  EXPECT_EQ(files["extra/c.png"].kind, "picture");
  EXPECT_EQ(files.count("m.json"), 0u);
}

TEST(Project, ABrokenManifestIsRefusedWithItsPosition) {
  test::ScratchDir dir;
  Touch(dir / "m.json", "{\"items\": [\n\"a.jpg\",]}");
  try {
    Project project(dir / "m.json");
    ADD_FAILURE() << "opened";
  } catch (const StudioError& e) {
    EXPECT_NE(std::string(e.what()).find("m.json:2:9: trailing comma"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Project(dir / "none"), StudioError);
}

TEST(AutoSaver, WritesTheNewestTextWholeAndLeavesNoTemporaryFile) {
  test::ScratchDir dir;
  const fs::path file = dir / "m.json";
  {
    AutoSaver saver(file);
    // Lengths run from 1000 to 1049, and after Flush the file is exactly 1049 bytes: the newest
    // text, whole.
    for (int i = 0; i < 50; ++i) saver.Save(std::string(1000 + i, 'a' + static_cast<char>(i % 26)));
    saver.Flush();
    EXPECT_EQ(Slurp(file).size(), 1049u);
    saver.Save("last");
  }
  EXPECT_EQ(Slurp(file), "last");
  // Only m.json is left in the folder, so no temporary file survives the writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  AutoSaver nowhere(dir / "no" / "such" / "m.json");
  nowhere.Save("x");
  nowhere.Flush();
  ASSERT_TRUE(nowhere.error().has_value());
  EXPECT_NE(nowhere.error()->find("cannot"), std::string::npos);
}

// Open pages learn of a failing write, and of the next one that succeeds,
// once each: retries that fail the same way tell nothing new.
TEST(AutoSaver, TellsWhenWritingFailsAndWhenItWorksAgain) {
  test::ScratchDir dir;
  const fs::path folder = dir / "later";
  std::mutex mutex;
  std::vector<std::optional<std::string>> told;
  AutoSaver saver(folder / "m.json", [&](const std::optional<std::string>& error) {
    std::lock_guard lock(mutex);
    told.push_back(error);
  });
  saver.Save("x");
  saver.Flush();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a retry fails too
  fs::create_directories(folder);
  for (int i = 0; i < 50 && saver.error(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  saver.Flush();
  EXPECT_EQ(Slurp(folder / "m.json"), "x");
  std::lock_guard lock(mutex);
  // Exactly two reports, the first failure and the recovery; the failed retry in between adds
  // none.
  ASSERT_EQ(told.size(), 2u);
  ASSERT_TRUE(told[0].has_value());
  EXPECT_NE(told[0]->find("cannot"), std::string::npos);
  EXPECT_FALSE(told[1].has_value());
}

}  // namespace
}  // namespace lf::studio
