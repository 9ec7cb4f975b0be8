#pragma once
// What `pack` tells its user: the summary of a screen saver written, and
// where the player program was looked for when none was found.

#include <filesystem>
#include <string>
#include <vector>

#include "author/pack.h"

namespace lf::author {

// "wrote NAME: 3 items, 0 masks, 1 track, a preview; N bytes, payload M bytes",
// then "; 2 files skipped" for files of a folder left out and "; it replaced
// the screen saver "TITLE"" where another screen saver was there.
std::string PackSummary(const PayloadSpec& spec, const PackResult& result, size_t skipped = 0);

// "no player program found; looked for:" and the places, one a line.
std::string NoPlayerText(const std::vector<std::filesystem::path>& places);

}  // namespace lf::author
