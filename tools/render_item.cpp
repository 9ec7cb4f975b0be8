// `lumaframer render SAVER --item N`: one item of a screen saver composed as
// the player shows it on a screen of a given size, written as a PNG file, so
// an author can look at a frame without Windows.

#include "tools/render_item.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "author/png_write.h"
#include "author/render.h"
#include "payload/path_text.h"
#include "tools/cli.h"
#include "tools/command_line.h"

namespace lf::tools {
namespace {

constexpr char kDescription[] =
    "Composes item N (numbered from 0) of the screen saver SAVER as the player\n"
    "shows it: the background gradient and picture, the item's picture sized and\n"
    "placed by its size mode, seen through its mask, and its caption.";

}  // namespace

bool WantsRenderItem(const Args& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--item" || a.starts_with("--item="); });
}

int RunRenderItem(const Args& args) {
  CommandLine cl("render", kDescription);
  CLI::App& app = cl.app();
  std::optional<std::filesystem::path> saver, out;
  int32_t item_number = 0;
  PixelSize size{1024, 768};
  uint32_t seed = 1;
  AddPathOption(app, "SAVER", saver, "the screen saver")->required()->type_name("");
  InRange(app.add_option("--item", item_number, "the item, numbered from 0"), 0, INT32_MAX)->required();
  AddPathOption(app, "--out", out, "the PNG file to write")->required()->type_name("FILE.png");
  AddSizeOption(app, size, "screen size in pixels (default 1024x768)");
  app.add_option("--seed", seed,
                 "seed of the random choices: colours, gradient style and position, where the screen saver asks "
                 "for them (default 1)")
      ->type_name("S");
  if (const auto done = cl.Parse(args)) return *done;

  const auto index = static_cast<size_t>(item_number);
  const author::RenderedItem item = author::RenderSaverItem(*saver, index, size.width, size.height, seed);
  author::WritePng(*out, item.frame);
  std::cout << "item " << index << " (" << item.ext << ", size mode " << item.size_mode
            << (item.masked ? ", masked" : "") << "), " << size.width << " x " << size.height << ": wrote "
            << PathText(*out) << "\n";
  return 0;
}

}  // namespace lf::tools
