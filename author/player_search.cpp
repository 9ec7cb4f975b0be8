/*
 * Lists the places where the player program may be found for a given command file, and picks the
 * first that exists; the list's order is the order of preference.
 */
#include "author/player_search.h"

#include <system_error>

namespace lf::author {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlayerName = "lumaframer.scr";
// The build folders of the Windows player, as the README names them.
constexpr const char* kWindowsBuilds[] = {"win64", "win32"};

}  // namespace

std::vector<fs::path> PlayerCandidates(const fs::path& self) {
  const fs::path dir = self.parent_path();
  std::vector<fs::path> out{dir / kPlayerName};
  // For self build/native/tools/lumaframer, dir is build/native/tools and builds is build, giving
  // build/win64/tools/lumaframer.scr and build/win32/tools/lumaframer.scr; a path equal to the one
  // beside the command is not added twice.
  if (dir.filename() == "tools") {  // a build tree: BUILD/tools/lumaframer
    const fs::path builds = dir.parent_path().parent_path();
    for (const char* build : kWindowsBuilds) {
      const fs::path p = builds / build / "tools" / kPlayerName;
      if (p != out.front()) out.push_back(p);
    }
  }
  out.push_back(dir.parent_path() / "share" / "lumaframer" / kPlayerName);
  return out;
}

std::optional<fs::path> FirstFile(const std::vector<fs::path>& candidates) {
  for (const auto& p : candidates) {
    std::error_code ec;
    // Any error while checking counts as not a file, and the search moves on.
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

}  // namespace lf::author
