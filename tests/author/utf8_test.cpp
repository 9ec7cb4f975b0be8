// UTF-8 as the command reads it: only well-formed sequences, and their
// Windows-1252 form for the payload's text.

#include <gtest/gtest.h>

#include <string>

#include "author/ansi.h"
#include "author/utf8.h"

namespace lf::author {
namespace {

// Each case gives either the expected Windows-1252 bytes or a piece of the refusal reason; byte
// positions in the reasons count from 1, so the C3 in "ab\xC3" is byte 3 and the C3 in "\xC3(" is
// byte 1.
TEST(Utf8, OnlyWellFormedSequencesBecomePayloadText) {
  struct Case {
    std::string what;
    std::string utf8;
    std::string ansi;   // the Windows-1252 text, when accepted
    std::string fault;  // part of the reason, when refused
  };
  const Case cases[] = {
      {"ASCII", "abc", "abc", ""},
      {"two bytes", "caf\xC3\xA9", "caf\xE9", ""},
      {"three bytes", "\xE2\x82\xAC 5", "\x80 5", ""},
      {"lowest two-byte form", "\xC2\xA0", "\xA0", ""},
      {"empty", "", "", ""},
      {"lead without its continuation", "\xC3(", "", "C3 28 at byte 1"},
      {"lead at the end", "ab\xC3", "", "C3 at byte 3"},
      {"stray continuation byte", "a\xA9", "", "A9 at byte 2"},
      {"overlong two bytes", "\xC0\xA9", "", "C0 at byte 1"},
      {"overlong two bytes, C1", "\xC1\xBF", "", "C1 at byte 1"},
      {"overlong three bytes", "\xE0\x80\xAF", "", "E0 80 AF at byte 1"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", "", "F0 80 80 AF at byte 1"},
      {"surrogate", "x\xED\xA0\x80", "", "ED A0 80 at byte 2"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "", "F4 90 80 80 at byte 1"},
      {"lead byte past F4", "\xF5\x80\x80\x80", "", "F5 at byte 1"},
      {"byte FF", "\xFF", "", "FF at byte 1"},
      {"truncated three bytes", "\xE2\x82", "", "E2 82 at byte 1"},
      {"well-formed but not in the code page", "\xE4\xB8\xAD", "", "U+4E2D"},
  };
  // Accepted inputs must convert, Utf8Fault must find nothing in them, and AnsiToUtf8 must give
  // back the exact original. Refused inputs must yield an empty optional, and the reason in bad
  // must contain the fault text.
  for (const auto& c : cases) {
    std::string bad;
    // When the optional is empty, bad receives the reason; it is also printed on an unexpected
    // refusal.
    const auto ansi = Utf8ToAnsi(c.utf8, &bad);
    if (c.fault.empty()) {
      ASSERT_TRUE(ansi) << c.what << ": " << bad;
      EXPECT_EQ(*ansi, c.ansi) << c.what;
      EXPECT_FALSE(Utf8Fault(c.utf8)) << c.what;
      EXPECT_EQ(AnsiToUtf8(*ansi), c.utf8) << c.what;
    } else {
      EXPECT_FALSE(ansi) << c.what << ": accepted as " << ansi.value_or("");
      EXPECT_NE(bad.find(c.fault), std::string::npos) << c.what << ": " << bad;
    }
  }
}

// The string holds sequences of 1, 2, 3 and 4 bytes (10 bytes in all) and then a stray C0. So pos
// ends at 10, a failed decode leaves it there, and Utf8Fault counts from one and names the C0 as
// byte 11.
TEST(Utf8, DecodesEveryLengthAndStopsAtTheFirstFault) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82\xC0";
  size_t pos = 0;
  for (char32_t expected : {U'a', U'\u00E9', U'\u20AC', U'\U0001F642'}) {
    const auto cp = DecodeUtf8(text, pos);
    ASSERT_TRUE(cp);
    EXPECT_EQ(*cp, expected);
    std::string again;
    AppendUtf8(again, *cp);
    // pos already points past the decoded sequence, so re-encoding the code point and stepping
    // back by its length must find the same bytes again.
    EXPECT_EQ(text.substr(pos - again.size(), again.size()), again);
  }
  EXPECT_EQ(pos, 10u);
  EXPECT_FALSE(DecodeUtf8(text, pos));
  EXPECT_EQ(pos, 10u);
  EXPECT_EQ(Utf8Fault(text).value_or(""), "bytes that are not UTF-8 (C0 at byte 11)");
}

}  // namespace
}  // namespace lf::author
