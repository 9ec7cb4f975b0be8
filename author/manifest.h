#pragma once
// Checking a manifest as `pack` reads it, with every problem collected
// instead of the first one thrown, so that an editor can show each beside
// its field. (Reading a manifest into a screen saver is in pack.h.)

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lf::author {

struct ManifestProblem {
  std::string path;     // the member at fault: "items[3].caption.text"; empty for the whole document
  std::string message;  // what `pack` says of it, without the manifest's name and position
};

// Every problem `pack` would find in the manifest `text`, in document order,
// without opening its files (relative names count from `base_folder`): the
// fields and their values, the names' extensions, and the rules over the
// whole screen saver. A document that is not JSON gives its one syntax error.
std::vector<ManifestProblem> ManifestProblems(std::string_view text, const std::filesystem::path& base_folder);

}  // namespace lf::author
