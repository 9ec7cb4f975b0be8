#pragma once
// Where `pack` looks for the player program when no --player names one.

#include <filesystem>
#include <optional>
#include <vector>

namespace lf::author {

// The places, in order, for a command whose program file is `self`:
// beside it; the Windows build folders beside its own build folder (a
// native build/native/tools/lumaframer finds build/win64/tools/lumaframer.scr);
// and where an installation keeps it (PREFIX/bin/lumaframer finds
// PREFIX/share/lumaframer/lumaframer.scr).
std::vector<std::filesystem::path> PlayerCandidates(const std::filesystem::path& self);

// The first of `candidates` that is a file.
std::optional<std::filesystem::path> FirstFile(const std::vector<std::filesystem::path>& candidates);

}  // namespace lf::author
