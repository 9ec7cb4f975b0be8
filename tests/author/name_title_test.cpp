// Titles taken from file and folder names: what Windows-1252 holds is kept,
// other letters get their Latin form, and the rest a stand-in.

#include "author/name_title.h"

#include <gtest/gtest.h>

#include <string>

namespace lf::author {
namespace {

TEST(NameTitle, KeepsTheCodePageAndSpellsOtherLettersInLatin) {
  struct Case {
    const char* what;
    std::string name;   // UTF-8, or bytes a file system allowed
    std::string title;  // Windows-1252
  };
  const Case cases[] = {
      {"ASCII", "Holiday 2024", "Holiday 2024"},
      {"in the code page", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xA0ibenik", "Caf\xE9 \x80 \x8Aibenik"},
      {"Polish", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xC5\xBC\xC3\xB3\xC5\x82w", "L\xF3" "dz z\xF3lw"},
      {"Czech and Turkish", "\xC4\x8C\x65\x73k\xC3\xBD Krumlov \xC4\xB0stanbul \xC4\x9F", "Cesk\xFD Krumlov Istanbul g"},
      {"Russian", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xD0\xA9\xD1\x83\xD0\xBA\xD0\xB0 \xD1\x8F",
       "Moskva Shchuka ya"},
      {"Serbian", "\xD0\x91\xD0\xB5\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xB4 \xD1\x9F", "Beograd dz"},
      {"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xCE\xB8", "Ellada th"},
      {"no Latin form", "\xE6\x9D\xB1\xE4\xBA\xAC 1", "__ 1"},
      {"emoji", "Beach \xF0\x9F\x8C\x8A", "Beach _"},
      {"decomposed, as some systems store names", "Gro\xCC\x88\xC3\x9F" "e z\xCC\x81", "Gr\xF6\xDF" "e z"},
      {"bytes that are not UTF-8", "a\xFF" "b", "a_b"},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleFromName(c.name), c.title) << c.what;
}

}  // namespace
}  // namespace lf::author
