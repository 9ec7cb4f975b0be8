#include "tools/drop.h"

#include <new>

#include "author/pack.h"
#include "author/pack_report.h"
#include "author/player_search.h"
#include "payload/byte_source.h"
#include "payload/path_text.h"
#include "payload/reader.h"
#include "tools/cli.h"

namespace lf::tools {

using namespace lf::author;

namespace fs = std::filesystem;

namespace {

// The path without a trailing separator, so that its last part is its name.
fs::path Named(const fs::path& p) {
  fs::path out = fs::absolute(p).lexically_normal();
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

bool IsManifestName(const fs::path& p) {
  std::string ext = PathText(p.extension());
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".json";
}

// A file made by an earlier drop ends in a payload trailer; anything else
// at the output's place is someone's file and stays.
bool IsScreenSaver(const fs::path& file) {
  try {
    FileSource source(file);
    return ReadTrailer(source).has_value();
  } catch (const SourceError&) {
    return false;
  }
}

}  // namespace

std::optional<fs::path> DroppedPath(const Args& args, bool console_of_its_own) {
  if (!console_of_its_own || args.size() != 1) return std::nullopt;
  const fs::path p = PathArg(args.front());
  std::error_code ec;
  const auto status = fs::status(p, ec);
  if (ec || !(fs::is_directory(status) || fs::is_regular_file(status))) return std::nullopt;
  return p;
}

fs::path DropOutputFor(const fs::path& source) {
  const fs::path named = Named(source);
  if (!named.has_relative_path()) throw PackError(PathText(named) + ": a drive has no name to give a screen saver; "
                                                  "drop a folder of it instead");
  fs::path name = named.filename();
  std::error_code ec;
  if (!fs::is_directory(named, ec)) name.replace_extension();
  return named.parent_path() / WithScrExtension(name);
}

DropOutcome PackDropped(const fs::path& source, const fs::path& self) {
  try {
    const fs::path named = Named(source);
    std::error_code ec;
    const bool folder = fs::is_directory(named, ec);
    if (!folder && !IsManifestName(named))
      throw PackError(PathText(named) + ": not a folder or a manifest (.json); drop a folder of pictures and clips, "
                      "or a manifest");
    const auto places = PlayerCandidates(self);
    const auto player = FirstFile(places);
    if (!player) throw PackError(NoPlayerText(places) + "\nput lumaframer.scr beside this program");

    std::vector<std::string> skipped;
    const PayloadSpec spec = folder ? SpecFromFolder(named, {}, &skipped) : SpecFromManifest(named, {});
    const fs::path output = DropOutputFor(named);
    if (fs::exists(output, ec) && !IsScreenSaver(output))
      throw PackError(PathText(output) + ": already exists and is not a screen saver; it is left as it is: move or "
                      "rename it, then drop again");
    const PackResult r = PackSaver(spec, *player, output);
    std::string text = PackSummary(spec, r);
    for (const auto& s : skipped) text += "\nskipped " + s + ": not a picture or video clip";
    return {true, text};
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    return {false, e.what()};
  }
}

}  // namespace lf::tools
