/*
 * Checks that the studio's JSON document parses and writes back the same document in both compact
 * and pretty form, keeping member order, numbers as written and only the escapes JSON needs. It
 * also checks that pretty output keeps short containers on one line while longer ones break up,
 * and that Set, Erase, Find and as_int edit and read members without reordering them.
 */
#include "studio/json_doc.h"

#include <gtest/gtest.h>

#include "author/json.h"

namespace lf::studio {
namespace {

// A manifest written by hand comes back as the same document: members in
// their order, numbers as written, text escaped only where JSON needs it.
TEST(JsonDoc, ADocumentComesBackAsItWas) {
  const std::string text = R"({"title": "Été \"24\"", "settings": {"seconds": 1.0, "speed": -2e3},
    "items": ["a.jpg", {"file": "b\\c.jpg", "caption": {"text": "line\nnext\u0001"}}], "x": [true, false, null, []]})";
  const Json doc = ParseJsonText(text);
  for (const bool pretty : {false, true}) {
    const std::string written = WriteJson(doc, pretty);
    EXPECT_EQ(ParseJsonText(written), doc) << written;
  }
  // The number's text is kept exactly as written, "1.0", rather than reformatted.
  EXPECT_EQ(doc.Find("settings")->Find("seconds")->text(), "1.0");
  EXPECT_EQ(doc.members()[0].first, "title");
  EXPECT_EQ(doc.members()[3].first, "x");
}

TEST(JsonDoc, PrettyTextKeepsShortContainersOnOneLine) {
  Json items = Json::Array();
  for (int i = 0; i < 12; ++i) items.Push(Json("photo-" + std::to_string(i) + ".jpg"));
  // "settings" is short enough to stay on one line, while the twelve-name "items" array breaks
  // onto one line per element.
  const Json doc = {{"title", Json("Holiday")}, {"settings", {{"seconds", Json(5)}}}, {"items", items}};
  EXPECT_EQ(WriteJson(doc, true),
            "{\n"
            "  \"title\": \"Holiday\",\n"
            "  \"settings\": {\"seconds\": 5},\n"
            "  \"items\": [\n"
            "    \"photo-0.jpg\",\n    \"photo-1.jpg\",\n    \"photo-2.jpg\",\n    \"photo-3.jpg\",\n"
            "    \"photo-4.jpg\",\n    \"photo-5.jpg\",\n    \"photo-6.jpg\",\n    \"photo-7.jpg\",\n"
            "    \"photo-8.jpg\",\n    \"photo-9.jpg\",\n    \"photo-10.jpg\",\n    \"photo-11.jpg\"\n"
            "  ]\n"
            "}\n");
}

TEST(JsonDoc, EditsKeepTheOrderOfMembers) {
  Json doc = ParseJsonText(R"({"a": 1, "b": 2, "c": 3})");
  // Setting an existing key keeps its place, and a new key is appended at the end.
  doc.Set("b", Json("two"));
  doc.Set("d", Json(4));
  EXPECT_TRUE(doc.Erase("a"));
  EXPECT_FALSE(doc.Erase("a"));
  EXPECT_EQ(WriteJson(doc), R"({"b": "two", "c": 3, "d": 4})");
  EXPECT_EQ(doc.Find("c")->as_int(-1), 3);
  // as_int returns the fallback for a number that is not whole.
  EXPECT_EQ(Json::Number("1.5").as_int(-1), -1);
  // A trailing comma is rejected.
  EXPECT_THROW(ParseJsonText("{\"a\": 1,}"), author::JsonError);
}

}  // namespace
}  // namespace lf::studio
