/*
 * Parses a caption pattern into pieces once, then formats one caption per photograph from them.
 * ParseCaptionPattern keeps, for each field, the literal text before it, its name and its format,
 * plus the text after the last field. FormatCaption walks those pieces over a photograph's facts
 * and file name, leaving out fields that come out empty, and formats dates through FormatDate,
 * which uses Weekday for day names.
 */
#include "studio/captions.h"

#include "studio/project.h"

namespace lf::studio {

namespace {

constexpr std::string_view kFields[] = {"date", "title", "description", "name", "file"};
constexpr std::string_view kDefaultDateFormat = "%d %B %Y";
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Only the last two digits are written: 7 gives "07" and 2024 gives "24", which %y relies on.
std::string TwoDigits(int v) { return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10); }

// 0 for Sunday; the proleptic Gregorian calendar.
int Weekday(int y, int m, int d) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count in the year before, so a leap day ends the counted year. For 1
  // March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

}  // namespace

CaptionPattern ParseCaptionPattern(std::string_view pattern) {
  CaptionPattern out;
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A doubled brace is a literal brace; testing for it first keeps "}}" from being taken for a
    // lone '}'.
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      text += c;
      ++i;
      continue;
    }
    if (c == '}') throw StudioError(400, "The pattern has a \"}\" without its \"{\" (write \"}}\" for a brace).");
    if (c != '{') {
      text += c;
      continue;
    }
    // The field ends at the next '}', so a format cannot hold '}', and doubled braces mean nothing
    // inside a field.
    const size_t close = pattern.find('}', i);
    if (close == std::string_view::npos)
      throw StudioError(400, "The pattern has a \"{\" without its \"}\" (write \"{{\" for a brace).");
    const std::string_view inside = pattern.substr(i + 1, close - i - 1);
    const size_t colon = inside.find(':');
    // For "{date:%Y}" the field is "date" and the format "%Y"; the text gathered since the last
    // field becomes the piece's `before`.
    CaptionPattern::Piece piece{text, std::string(inside.substr(0, colon)), ""};
    if (colon != std::string_view::npos) piece.format = std::string(inside.substr(colon + 1));
    bool known = false;
    for (const auto f : kFields) known = known || f == piece.field;
    if (!known)
      throw StudioError(400, "The pattern names {" + piece.field + "}, which is not a field (known: {date}, "
                             "{date:FORMAT}, {title}, {description}, {name}, {file}).");
    // Only a bare {date} gets the default; "{date:}" keeps an empty format, which formats to
    // nothing and so drops the field.
    if (piece.field == "date" && colon == std::string_view::npos) piece.format = std::string(kDefaultDateFormat);
    out.pieces.push_back(std::move(piece));
    text.clear();
    i = close;
  }
  out.after = text;
  return out;
}

std::string FormatDate(const TakenAt& t, std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char f = format[++i];
    const int month = (t.month - 1) % 12;
    switch (f) {
      case 'd': out += TwoDigits(t.day); break;
      case 'e': out += std::to_string(t.day); break;
      case 'm': out += TwoDigits(t.month); break;
      case 'B': out += kMonths[month]; break;
      case 'b': out += std::string(kMonths[month]).substr(0, 3); break;
      case 'Y': out += std::to_string(t.year); break;
      case 'y': out += TwoDigits(t.year % 100); break;
      case 'H': out += TwoDigits(t.hour); break;
      case 'M': out += TwoDigits(t.minute); break;
      case 'S': out += TwoDigits(t.second); break;
      case 'A': out += kDays[Weekday(t.year, t.month, t.day)]; break;
      case 'a': out += std::string(kDays[Weekday(t.year, t.month, t.day)]).substr(0, 3); break;
      case '%': out += '%'; break;
      // Unknown specifiers stay as written: "%q" gives "%q".
      default:
        out += '%';
        out += f;
    }
  }
  return out;
}

std::string FormatCaption(const CaptionPattern& pattern, const PhotoFacts& facts, std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  std::string out;
  bool any = false;
  for (size_t i = 0; i < pattern.pieces.size(); ++i) {
    const auto& p = pattern.pieces[i];
    std::string value;
    if (p.field == "date" && facts.taken) value = FormatDate(*facts.taken, p.format);
    if (p.field == "title") value = facts.title.empty() ? facts.description : facts.title;
    if (p.field == "description") value = facts.description.empty() ? facts.title : facts.description;
    // A name whose last dot is its first character, such as ".hidden", is kept whole, as is a name
    // with no dot.
    if (p.field == "name") value = std::string(file_name.substr(0, dot == 0 ? file_name.size() : dot));
    if (p.field == "file") value = std::string(file_name);
    if (value.empty()) continue;
    // The text before the first field is the caption's opening; between
    // fields it separates them, and only fields that are there.
    if (!any) out += pattern.pieces.front().before;
    // For "{date} · {title}" without a date, the caption is the title alone: the empty opening is
    // used, and the title's own " · " is not.
    if (any) out += p.before;
    out += value;
    any = true;
  }
  // A pattern with no fields is returned whole; otherwise the trailing text follows only when some
  // field was written, so a photograph with none of the fields gets an empty caption.
  if (pattern.pieces.empty()) return pattern.after;
  if (any) out += pattern.after;
  return out;
}

}  // namespace lf::studio
