/*
 * Tests ManifestProblems, which checks a manifest's text and returns all the problems it finds,
 * each as a member path and a message, in the order this test fixes. Files the manifest names are
 * not opened. Found flattens the result into pairs and passes an empty scratch folder as the base
 * directory.
 */
#include "author/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace lf::author {
namespace {

std::vector<std::pair<std::string, std::string>> Found(const std::string& manifest) {
  test::ScratchDir dir;
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& p : ManifestProblems(manifest, dir.path())) out.emplace_back(p.path, p.message);
  return out;
}

// Each problem is named by its member and worded as `pack` words it; one
// problem does not hide the others.
TEST(ManifestProblems, EveryProblemByItsMember) {
  const auto found = Found(R"({
    "title": "\u4e2d", "colour": 1,
    "settings": {"effect_speed": 11, "speed": 3, "seconds": 5},
    "effects": [1, 117],
    "masks": ["m.png"],
    "items": [
      "ok.jpg",
      {"file": "a.txt"},
      {"file": "b.jpg", "mask": 1, "caption": {"text": 5, "size": 0, "position": "up", "shadow": true}},
      {"seconds": 3}
    ]})");
  // The expected order is not the text's order: "colour", written after "title", comes first, and
  // "effects" comes before "settings". "items[0]", a plain file name, has no problem. Mask 1 is
  // out of range with a single mask, so mask indices start at 0.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"colour", "unknown field \"colour\""},
      {"title", "title: contains U+4E2D"},
      {"effects[1]", "117 is outside 1 to 116"},
      {"settings.effect_speed", "11 is outside 1 to 10"},
      {"settings.speed", "settings: unknown field \"speed\""},
      {"items[1].file", ".txt is not one"},
      {"items[2].mask", "mask 1 is out of range (the manifest has 1 mask)"},
      {"items[2].caption.text", "expected a string"},
      {"items[2].caption.size", "0 is outside 1 to 1000"},
      {"items[2].caption.position", "unknown value \"up\""},
      {"items[3]", "item: no \"file\""},
  };
  // ASSERT stops the test before indexing if the counts differ.
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].first, expected[i].first) << i;
    EXPECT_NE(found[i].second.find(expected[i].second), std::string::npos) << found[i].second;
  }
}

TEST(ManifestProblems, DocumentAndScreenSaverProblems) {
  struct Case {
    std::string manifest;
    std::string path;
    std::string message;
  };
  // A syntax error gives one problem with an empty path, and its message keeps the line:column
  // position.
  const Case cases[] = {
      {"{\"items\": [\"a.jpg\",]}", "", "1:20: trailing comma"},
      {"[1]", "", "expected an object"},
      {R"({"title": "x"})", "", "names no items"},
      {R"({"items": []})", "items", "the list is empty"},
      {R"({"settings": {"exit_mouse_move": false, "exit_mouse_button": false, "exit_keyboard": false}, "items": ["a.jpg"]})",
       "settings", "at least one of exit_mouse_move"},
  };
  for (const auto& c : cases) {
    const auto found = Found(c.manifest);
    ASSERT_EQ(found.size(), 1u) << c.manifest;
    EXPECT_EQ(found[0].first, c.path) << c.manifest;
    EXPECT_NE(found[0].second.find(c.message), std::string::npos) << found[0].second;
  }
  // Files are not opened: a missing one is no problem of the manifest.
  EXPECT_TRUE(Found(R"({"items": ["gone.jpg", {"file": "gone.avi", "seconds": 4}], "music": ["x.mp3"]})").empty());
}

}  // namespace
}  // namespace lf::author
