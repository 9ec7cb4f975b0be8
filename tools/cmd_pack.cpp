#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "author/pack.h"
#include "author/pack_report.h"
#include "author/player_search.h"
#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"

namespace lf::tools {

using namespace lf::author;

int RunPack(const Args& args) {
  CommandLine cl("pack",
                 "Builds a screen saver: a copy of the player program with the pictures,\n"
                 "clips, masks, music and settings appended.");
  CLI::App& app = cl.app();
  std::optional<std::filesystem::path> source, output, player_arg;
  PackOverrides overrides;
  bool quiet = false;
  AddPathOption(app, "SOURCE", source,
                "a folder of pictures and clips (taken in name order), or a JSON manifest (.json; see the README)")
      ->required()
      ->type_name("");
  AddPathOption(app, "-o,--output", output,
                "the screen saver to write; .scr is put on its name (default: SOURCE's name with .scr, in this "
                "folder)");
  AddPathOption(app, "--player", player_arg, "the player program to copy (default: the first one found of those below)");
  AddTextOption(app, "--title", overrides.title, "the title (default: the folder's name or the manifest's)");
  AddPathOption(app, "--preview", overrides.preview, "the picture of the small preview: a Windows bitmap");
  AddPathOption(app, "--background", overrides.background, "a picture drawn behind every item");
  AddPathOption(app, "--music", overrides.music, "a track of the playlist; repeat for more");
  PixelSize max_size;
  AddSizeOption(app, max_size,
                "store pictures larger than this (either side) reduced to fit it, e.g. 3840x2160 for 4K screens",
                "--max-size");
  app.add_flag("--quiet", quiet, "no progress display");
  const std::vector<std::filesystem::path> places = PlayerCandidates(SelfExecutable());
  std::string footer = "Without --player, the player program is the first of:";
  for (const auto& p : places) footer += "\n  " + PathText(p);
  app.footer(footer);
  if (const auto done = cl.Parse(args)) return *done;
  StoreOptions store;
  if (app.count("--max-size") > 0) store.max_size = BoxSize{max_size.width, max_size.height};

  std::filesystem::path player;
  if (player_arg) {
    player = *player_arg;
  } else if (const auto found = FirstFile(places)) {
    player = *found;
  } else {
    std::cerr << "lumaframer pack: " << NoPlayerText(places) << "\nbuild it, or name one with --player FILE\n";
    return kExitFailure;
  }

  try {
    std::vector<std::string> skipped;
    std::error_code ec;
    const PayloadSpec spec = std::filesystem::is_directory(*source, ec) ? SpecFromFolder(*source, overrides, &skipped)
                                                                       : SpecFromManifest(*source, overrides);
    for (const auto& s : skipped) std::cerr << "lumaframer pack: skipped " << s << ": not a picture or video clip\n";
    const auto target = output ? *output : DefaultOutputFor(*source);

    const bool show = !quiet && IsTerminal(stderr);
    size_t drawn = 0;
    const PackResult r = PackSaver(spec, player, target, [&](const WriteProgress& p) {
      if (!show) return;
      std::string line = "packing " + std::to_string(p.done + 1) + "/" + std::to_string(p.total) + ": " + p.label;
      if (line.size() > 78) line = line.substr(0, 75) + "...";
      std::fprintf(stderr, "\r%-*s", static_cast<int>(std::max(drawn, line.size())), line.c_str());
      drawn = line.size();
    }, store);
    if (show) std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawn), "");

    for (const auto& w : r.warnings) std::cerr << "lumaframer pack: warning: " << w << "\n";
    std::cout << PackSummary(spec, r) << "\n";
    return kExitOk;
  } catch (const std::exception& e) {
    std::cerr << "lumaframer pack: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace lf::tools
