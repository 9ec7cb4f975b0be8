/*
 * Tests the JSON reader: the value kinds and string escapes ParseJson accepts, the "line:column:"
 * prefix and wording of each syntax error, and typed accessors that throw JsonError at the failing
 * value's own position. Errors are matched by their leading position and by a substring of the
 * message.
 */
#include "author/json.h"

#include <gtest/gtest.h>

#include <string>

namespace lf::author {
namespace {

TEST(Json, ReadsEveryKindOfValue) {
  // The surrogate pair must join into one four-byte UTF-8 character, and "\/" must become "/".
  const JsonValue v = ParseJson(R"( {"a": [1, -2, 3.5e1, true, false, null], "s": "x\"\\\/\n\u00e9\ud83d\ude00", "o": {}} )");
  const auto& a = v.Find("a")->AsArray();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].AsInt(0, 10), 1);
  EXPECT_EQ(a[1].AsInt(-5, 0), -2);
  EXPECT_DOUBLE_EQ(a[2].AsNumber(), 35.0);
  // The number keeps its source spelling alongside its value.
  EXPECT_EQ(a[2].NumberText(), "3.5e1");  // written back as it was
  EXPECT_TRUE(a[3].AsBool());
  EXPECT_FALSE(a[4].AsBool());
  EXPECT_TRUE(a[5].is_null());
  EXPECT_EQ(v.Find("s")->AsString(), "x\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_TRUE(v.Find("o")->AsObject().empty());
  EXPECT_EQ(v.Find("missing"), nullptr);
}

TEST(Json, ErrorsNameTheirLineAndColumn) {
  struct Case {
    std::string text;
    std::string position;
    std::string message;
  };
  const Case cases[] = {
      {"{\"a\": 1,}", "1:9", "trailing comma"},
      {"[1, 2,]", "1:7", "trailing comma"},
      {"{\n  \"a\": 1,\n  \"a\": 2\n}", "3:3", "duplicate member"},
      {"{\"a\" 1}", "1:6", "expected ':'"},
      {"[01]", "1:3", "may not start with 0"},
      {"\"abc", "1:5", "unterminated string"},
      {"\"a\tb\"", "1:3", "control character"},
      {"\"\\q\"", "1:4", "unknown escape"},
      {"\"\\ud800x\"", "1:8", "unpaired surrogate"},
      {"\"\xC3\x28\"", "1:2", "not UTF-8"},
      {"\"a\xC0\xA9\"", "1:3", "not UTF-8"},                         // overlong
      {"{\"t\": [1, {\"u\": \"\xED\xA0\x80\"}]}", "1:18", "not UTF-8 in t[1].u"},  // surrogate
      {"// note\n{}", "1:1", "expected a value"},
      {"{} {}", "1:4", "after the document"},
      {"", "1:1", "unexpected end"},
      {"[tru]", "1:5", "unknown word"},
      {"{\"é\": x}", "1:7", "expected a value"},  // columns count characters, not bytes
      {std::string(100, '['), "1:66", "nested too deeply"},
  };
  // ADD_FAILURE records a miss without stopping, so the remaining cases still run.
  for (const auto& c : cases) {
    try {
      ParseJson(c.text);
      ADD_FAILURE() << c.text << ": no error";
    } catch (const JsonError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.substr(0, c.position.size() + 1), c.position + ":") << c.text << " -> " << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.text << " -> " << what;
    }
  }
}

TEST(Json, TypedAccessFailsAtTheValue) {
  const JsonValue v = ParseJson("{\n \"n\": 1.5,\n \"big\": 99999999999999999999,\n \"s\": 7\n}");
  EXPECT_THROW(v.Find("n")->AsInt(0, 10), JsonError);
  // 99999999999999999999 exceeds the 64-bit range, so even the widest limits throw.
  EXPECT_THROW(v.Find("big")->AsInt(INT64_MIN, INT64_MAX), JsonError);
  try {
    v.Find("s")->AsString();
    FAIL();
  } catch (const JsonError& e) {
    EXPECT_EQ(std::string(e.what()), "4:7: expected a string, found a number");
  }
  try {
    v.Find("s")->AsInt(0, 5);
    FAIL();
  } catch (const JsonError& e) {
    EXPECT_EQ(std::string(e.what()), "4:7: 7 is outside 0 to 5");
  }
}

}  // namespace
}  // namespace lf::author
