#include "author/name_title.h"

#include <cstdint>

#include "author/ansi.h"
#include "author/utf8.h"

namespace lf::author {

namespace {

// Latin forms of a run of characters from `first` on, one word each; "-"
// for a letter that is left out (the Cyrillic hard and soft signs), "_" for
// a code point without a letter.
struct LatinForms {
  char32_t first;
  std::string_view forms;
};

constexpr LatinForms kLatinForms[] = {
    // Latin Extended-A; the letters Windows-1252 holds (Œ œ Š š Ÿ Ž ž) never get here
    {0x0100, "A a A a A a C c C c C c C c D d D d E e E e E e E e E e G g G g "
             "G g G g H h H h I i I i I i I i I i IJ ij J j K k k L l L l L l "
             "L l L l N n N n N n n N n O o O o O o OE oe R r R r R r S s S s "
             "S s S s T t T t T t U u U u U u U u U u U u W w Y y Y Z z Z z Z z s"},
    // Vietnamese letters outside Latin Extended-A
    {0x01A0, "O o"},
    {0x01AF, "U u"},
    // Romanian comma-below letters
    {0x0218, "S s T t"},
    // Greek, accented capitals first
    {0x0386, "A _ E I I _ O _ Y O i A V G D E Z I Th I K L M N X O P R _ S T Y F Ch Ps O I Y "
             "a e i i y a v g d e z i th i k l m n x o p r s s t y f ch ps o i y o y o"},
    // Cyrillic: Russian, Ukrainian, Belarusian, Serbian, Macedonian and Bulgarian letters
    {0x0400, "E Yo Dj Gj Ye Dz I Yi J Lj Nj C Kj I U Dz "
             "A B V G D E Zh Z I Y K L M N O P R S T U F Kh Ts Ch Sh Shch - Y - E Yu Ya "
             "a b v g d e zh z i y k l m n o p r s t u f kh ts ch sh shch - y - e yu ya "
             "e yo dj gj ye dz i yi j lj nj c kj i u dz"},
    {0x0490, "G g"},
    // Vietnamese letters with two marks or a dot below
    {0x1EA0, "A a A a A a A a A a A a A a A a A a A a A a A a E e E e E e E e E e E e E e E e I i I i "
             "O o O o O o O o O o O o O o O o O o O o O o O o U u U u U u U u U u U u U u Y y Y y Y y Y y"},
};

// The form of `cp` from the tables, or none.
std::optional<std::string_view> LatinFormOf(char32_t cp) {
  for (const LatinForms& run : kLatinForms) {
    if (cp < run.first) continue;
    std::string_view rest = run.forms;
    for (char32_t at = run.first; !rest.empty(); ++at) {
      const size_t end = rest.find(' ');
      const std::string_view form = rest.substr(0, end);
      if (at == cp) return form == "-" ? std::string_view() : form;
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }
  return std::nullopt;
}

// Letters with a mark that Windows-1252 holds, for names stored decomposed
// (a letter followed by a combining mark).
struct Composed {
  char32_t mark;
  std::string_view bases, letters;  // letters in Windows-1252
};

constexpr Composed kComposed[] = {
    {0x0300, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
    {0x0301, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
    {0x0302, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
    {0x0303, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
    {0x0308, "AEIOUYaeiouy", "\xC4\xCB\xCF\xD6\xDC\x9F\xE4\xEB\xEF\xF6\xFC\xFF"},
    {0x030A, "Aa", "\xC5\xE5"},
    {0x030C, "SZsz", "\x8A\x8E\x9A\x9E"},
    {0x0327, "Cc", "\xC7\xE7"},
};

bool IsCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

// Puts the mark on the title's last letter where the code page has the
// pair; otherwise the mark is left out.
void Combine(std::string& title, char32_t mark) {
  if (title.empty()) return;
  for (const Composed& c : kComposed) {
    if (c.mark != mark) continue;
    const size_t at = c.bases.find(title.back());
    if (at != std::string_view::npos) title.back() = c.letters[at];
    return;
  }
}

}  // namespace

std::string TitleFromName(std::string_view name) {
  std::string title;
  size_t pos = 0;
  while (pos < name.size()) {
    const auto cp = DecodeUtf8(name, pos);
    if (!cp) {
      title += '_';
      ++pos;
    } else if (const auto byte = AnsiByteFor(*cp)) {
      title += static_cast<char>(*byte);
    } else if (IsCombiningMark(*cp)) {
      Combine(title, *cp);
    } else if (const auto form = LatinFormOf(*cp)) {
      title += *form;
    } else {
      title += '_';
    }
  }
  return title;
}

}  // namespace lf::author
