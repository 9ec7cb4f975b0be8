/*
 * Decides whether a start is a drop, then packs the dropped path with default options and a player
 * found from the program's own location. PackDropped turns every failure except memory exhaustion
 * into a false outcome that carries the message, for RunDrop to show. A successful text holds
 * PackSummary's lines followed by the skipped items and the warnings.
 */
#include "tools/drop.h"

#include <new>

#include "author/pack.h"
#include "author/pack_report.h"
#include "author/player_search.h"
#include "payload/path_text.h"
#include "tools/cli.h"

namespace lf::tools {

using namespace lf::author;

namespace fs = std::filesystem;

namespace {

// The path without a trailing separator, so that its last part is its name.
fs::path Named(const fs::path& p) {
  fs::path out = fs::absolute(p).lexically_normal();
  // A folder given with a trailing separator, such as "/home/x/photos/", has an empty filename, so
  // the trailing part is dropped to make photos its name. A root such as "/" has no relative path
  // and is kept as it is.
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

}  // namespace

std::optional<fs::path> DroppedPath(const Args& args, bool console_of_its_own) {
  // Only a lone argument counts, and only when the caller reports a console of its own.
  if (!console_of_its_own || args.size() != 1) return std::nullopt;
  const fs::path p = PathArg(args.front());
  std::error_code ec;
  const auto status = fs::status(p, ec);
  // A status error or anything other than a folder or a regular file, such as a missing path,
  // means ordinary console use.
  if (ec || !(fs::is_directory(status) || fs::is_regular_file(status))) return std::nullopt;
  return p;
}

fs::path DropOutputFor(const fs::path& source) {
  const fs::path named = Named(source);
  if (!named.has_relative_path()) throw PackError(PathText(named) + ": a drive has no name to give a screen saver; "
                                                  "drop a folder of it instead");
  return named.parent_path() / DefaultOutputFor(named);
}

DropOutcome PackDropped(const fs::path& source, const fs::path& self) {
  try {
    const fs::path named = Named(source);
    const fs::path output = DropOutputFor(named);
    const PackSource from = ReadPackSource(named, {});
    const auto places = PlayerCandidates(self);
    const auto player = FirstFile(places);
    if (!player) throw PackError(NoPlayerText(places) + "\nput lumaframer.scr beside this program");

    std::vector<std::string> warnings;
    PackListener listener;
    listener.warning = [&](const std::string& w) { warnings.push_back(w); };
    const PackResult r = PackSaver(from.spec, *player, output, listener);
    std::string text = PackSummary(from.spec, r, from.skipped.size());
    for (const auto& s : from.skipped) text += "\nskipped " + s.name + ": " + s.reason;
    for (const auto& w : warnings) text += "\nwarning: " + w;
    return {true, text};
  } catch (const std::bad_alloc&) {
    // Memory exhaustion is rethrown rather than shown, and main's handler reports it.
    throw;
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
}

}  // namespace lf::tools
