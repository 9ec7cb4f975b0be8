#include <cstdio>
#include <iostream>

#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/pack.h"

namespace lf::tools {

namespace {

constexpr const char* kUsage =
    "usage: lumaframer pack [options] SOURCE\n"
    "\n"
    "Builds a screen saver: a copy of the player program with the pictures,\n"
    "clips, masks, music and settings appended.\n"
    "\n"
    "  SOURCE              a folder of pictures and clips (taken in name order),\n"
    "                      or a JSON manifest (.json; see the README)\n"
    "  -o, --output FILE   the screen saver to write; .scr is put on its name\n"
    "                      (default: SOURCE's name with .scr, in this folder)\n"
    "  --player FILE       the player program to copy (default: lumaframer.scr\n"
    "                      beside this command)\n"
    "  --title TEXT        the title (default: the folder's name or the manifest's)\n"
    "  --preview FILE      the picture of the small preview: a Windows bitmap\n"
    "  --background FILE   a picture drawn behind every item\n"
    "  --music FILE        a track of the playlist; repeat for more\n"
    "  --quiet             no progress display\n"
    "  -h, --help          this text\n";

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int RunPack(const Args& args) {
  ParsedArgs a;
  try {
    a = ParseArgs(args, {{"--output", "-o", true},
                         {"--player", "", true},
                         {"--title", "", true},
                         {"--preview", "", true},
                         {"--background", "", true},
                         {"--music", "", true},
                         {"--quiet", "", false}});
    if (!a.help && a.positional.size() != 1) throw UsageError("give one SOURCE: a folder or a manifest");
  } catch (const UsageError& e) {
    std::cerr << "lumaframer pack: " << e.what() << "\n\n" << kUsage;
    return kExitUsage;
  }
  if (a.help) {
    std::cout << kUsage;
    return kExitOk;
  }

  const auto source = PathArg(a.positional[0]);
  PackOverrides overrides;
  if (a.Has("--title")) overrides.title = a.Last("--title");
  if (a.Has("--preview")) overrides.preview = PathArg(a.Last("--preview"));
  if (a.Has("--background")) overrides.background = PathArg(a.Last("--background"));
  if (a.Has("--music"))
    for (const auto& m : a.values.find("--music")->second) overrides.music.push_back(PathArg(m));

  std::filesystem::path player;
  if (a.Has("--player")) {
    player = PathArg(a.Last("--player"));
  } else {
    player = SelfExecutable().parent_path() / "lumaframer.scr";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(player, ec)) {
      std::cerr << "lumaframer pack: no player program beside this command (" << PathText(player)
                << "); build it, or name one with --player FILE\n";
      return kExitFailure;
    }
  }

  try {
    std::vector<std::string> skipped;
    std::error_code ec;
    const PayloadSpec spec = std::filesystem::is_directory(source, ec) ? SpecFromFolder(source, overrides, &skipped)
                                                                       : SpecFromManifest(source, overrides);
    for (const auto& s : skipped) std::cerr << "lumaframer pack: skipped " << s << ": not a picture or video clip\n";
    const auto output = a.Has("--output") ? PathArg(a.Last("--output")) : DefaultOutputFor(source);

    const bool show = !a.Has("--quiet") && IsTerminal(stderr);
    size_t drawn = 0;
    const PackResult r = PackSaver(spec, player, output, [&](const WriteProgress& p) {
      if (!show) return;
      std::string line = "packing " + std::to_string(p.done + 1) + "/" + std::to_string(p.total) + ": " + p.label;
      if (line.size() > 78) line = line.substr(0, 75) + "...";
      std::fprintf(stderr, "\r%-*s", static_cast<int>(std::max(drawn, line.size())), line.c_str());
      drawn = line.size();
    });
    if (show) std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawn), "");

    std::cout << "wrote " << PathText(r.output) << ": " << Plural(spec.images.size(), "item", "items") << ", "
              << Plural(spec.masks.size(), "mask", "masks") << ", " << Plural(spec.music.size(), "track", "tracks")
              << (spec.background ? ", a background" : "") << (spec.preview ? ", a preview" : "") << "; "
              << r.layout.file_length << " bytes, payload " << r.layout.file_length - r.layout.payload_start
              << " bytes\n";
    return kExitOk;
  } catch (const std::exception& e) {
    std::cerr << "lumaframer pack: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace lf::tools
