#pragma once
// `lumaframer inspect`: printing and checking the payload of a screen saver.

#include <filesystem>
#include <ostream>

namespace lf::author {

struct InspectResult {
  bool readable = false;  // the header, strings and tables could be read
  int problems = 0;       // what keeps the player from showing part of it
  int warnings = 0;       // oddities the player tolerates
  bool ok() const { return readable && problems == 0; }
};

// Prints the header, the strings and the tables of `saver` to `out` and
// checks every section and item, inflating each stored stream to its end.
// Never throws for a damaged file: the damage is printed and counted.
InspectResult InspectSaver(const std::filesystem::path& saver, std::ostream& out);

}  // namespace lf::author
