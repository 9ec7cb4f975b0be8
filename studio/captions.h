#pragma once
// Captions made from a pattern over a photograph's facts:
// "{date:%d %B %Y} · {title}". Fields: {date} or {date:FORMAT} (the date
// taken), {title} (title, else description), {description} (description,
// else title), {name} (the file's name without its extension) and {file}
// (with it); "{{" and "}}" stand for braces. A field the photograph lacks
// is left out with the text before it, so no separator stands alone.

#include <string>
#include <string_view>
#include <vector>

#include "studio/photo_facts.h"

namespace lf::studio {

struct CaptionPattern {
  struct Piece {
    std::string before;  // the text in front of the field
    std::string field;   // "date", "title", "description", "name", "file"
    std::string format;  // the date's format
  };
  std::vector<Piece> pieces;
  std::string after;  // the text after the last field
};

// Throws StudioError(400) naming an unknown field or an unclosed brace.
CaptionPattern ParseCaptionPattern(std::string_view pattern);

// The caption for a photograph with `facts` and file name `file_name`.
std::string FormatCaption(const CaptionPattern& pattern, const PhotoFacts& facts, std::string_view file_name);

// A date by a strftime-like format: %d %e (day without a leading zero) %m
// %B %b %Y %y %H %M %S %A %a %%, with English names.
std::string FormatDate(const TakenAt& date, std::string_view format);

}  // namespace lf::studio
