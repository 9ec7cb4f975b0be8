/*
 * Runs the pack subcommand. Options fill a PackOverrides and a StoreOptions, ReadPackSource turns
 * SOURCE into a spec, the output and player files are chosen, and PackSaver builds the screen
 * saver. During the build, a listener sends progress and warnings to standard error. ProgressLine
 * keeps a single self-overwriting line on a terminal and is cleared before each warning, before
 * the summary and when it is destroyed, so other text never lands on it. Any exception from
 * reading, choosing or packing ends with exit status 1.
 */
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

namespace {

// The one line of progress drawn over itself on a terminal, and gone again
// before anything else is printed.
class ProgressLine {
 public:
  explicit ProgressLine(bool show) : show_(show) {}
  ~ProgressLine() { Clear(); }

  // The counter shows done+1, the item being packed, so the first item reads 1/N. Text over 78
  // bytes is cut at byte 75, moved back off UTF-8 continuation bytes so no character is split, and
  // given "...", which keeps the line at 78 bytes at most.
  void Show(const PackProgress& p) {
    if (!show_) return;
    std::string text = "packing " + std::to_string(p.done + 1) + "/" + std::to_string(p.total) + ": " + p.label;
    if (text.size() > 78) {
      size_t cut = 75;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
      text = text.substr(0, cut) + "...";
    }
    // Spaces after the text blank what a longer earlier line left behind: after a 60-byte line, a
    // 50-byte one is followed by 10 spaces.
    std::cerr << "\r" << text << std::string(drawn_ > text.size() ? drawn_ - text.size() : 0, ' ') << std::flush;
    drawn_ = text.size();
  }

  void Clear() {
    // Overwrites the drawn text with spaces and returns the cursor to the line's start; it does
    // nothing when nothing is drawn.
    if (drawn_ > 0) std::cerr << "\r" << std::string(drawn_, ' ') << "\r" << std::flush;
    drawn_ = 0;
  }

 private:
  bool show_;
  size_t drawn_ = 0;
};

}  // namespace

int RunPack(const Args& args) {
  CommandLine cl("pack",
                 "Builds a screen saver: a copy of the player program with the pictures,\n"
                 "clips, masks, music and settings appended.");
  CLI::App& app = cl.app();
  std::optional<std::filesystem::path> source, output, player_arg;
  PackOverrides overrides;
  bool quiet = false;
  AddPathOption(app, "SOURCE", source,
                "a folder of pictures and clips (taken in name order), a JSON manifest (.json; see the README), or "
                "one picture or clip")
      ->required()
      ->type_name("");
  AddPathOption(app, "-o,--output", output,
                "the screen saver to write; .scr is put on its name; a folder (ending in /) gets TITLE.scr "
                "(default: SOURCE's name with .scr, in this folder)");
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
  // The candidates are found before parsing so the help footer can list them.
  const std::vector<std::filesystem::path> places = PlayerCandidates(SelfExecutable());
  std::string footer = "Without --player, the player program is the first of:";
  for (const auto& p : places) footer += "\n  " + PathText(p);
  app.footer(footer);
  if (const auto done = cl.Parse(args)) return *done;
  StoreOptions store;
  // A maximum size is stored only when --max-size was given; otherwise StoreOptions keeps its own
  // value.
  if (app.count("--max-size") > 0) store.max_size = BoxSize{max_size.width, max_size.height};

  try {
    const PackSource from = ReadPackSource(*source, overrides);
    for (const auto& s : from.skipped) std::cerr << "lumaframer pack: skipped " << s.name << ": " << s.reason << "\n";
    // With --output, the target is built from it and the title, taken from --title or else the
    // source's name; without --output the target follows SOURCE.
    const auto target = output ? OutputInto(*output, overrides.title.value_or(from.name)) : DefaultOutputFor(*source);

    std::filesystem::path player;
    if (player_arg) {
      player = *player_arg;
    } else if (const auto found = FirstFile(places)) {
      player = *found;
    } else {
      std::cerr << "lumaframer pack: " << NoPlayerText(places) << "\nbuild it, or name one with --player FILE\n";
      return kExitFailure;
    }

    ProgressLine line(!quiet && IsTerminal(stderr));
    PackListener listener;
    listener.progress = [&](const PackProgress& p) { line.Show(p); };
    listener.warning = [&](const std::string& w) {
      line.Clear();
      std::cerr << "lumaframer pack: warning: " << w << "\n";
    };
    const PackResult r = PackSaver(from.spec, player, target, listener, store);
    line.Clear();
    std::cout << PackSummary(from.spec, r, from.skipped.size()) << "\n";
    return kExitOk;
  } catch (const std::exception& e) {
    std::cerr << "lumaframer pack: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace lf::tools
