// `lumaframer render SAVER --item N`: composes one item of a screen saver as
// the player shows it on a screen of a given size (background, picture placed
// by its size mode, its mask, its caption) and writes it as a PNG file, so an
// author can look at a frame without Windows.

#include "tools/render_item.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "payload/reader.h"
#include "payload/temp_folder.h"
#include "platform/random.h"
#include "slideshow/caption_text.h"
#include "slideshow/compose_item.h"
#include "slideshow/placement.h"
#include "tools/cli.h"
#include "tools/png_write.h"

namespace lf::tools {
namespace {

constexpr char kUsage[] =
    "usage: lumaframer render SAVER --item N --out FILE.png [options]\n"
    "\n"
    "Composes item N (numbered from 0) of the screen saver SAVER as the player\n"
    "shows it: the background gradient and picture, the item's picture sized and\n"
    "placed by its size mode, seen through its mask, and its caption.\n"
    "\n"
    "options:\n"
    "  --size WxH    screen size in pixels (default 1024x768)\n"
    "  --seed S      seed of the random choices: colours, gradient style and\n"
    "                position, where the screen saver asks for them (default 1)\n";

struct ItemOptions {
  std::optional<std::filesystem::path> saver;
  std::optional<int32_t> item;
  std::optional<std::filesystem::path> out;
  int32_t width = 1024;
  int32_t height = 768;
  uint32_t seed = 1;
  bool help = false;
};

ItemOptions ParseItemOptions(const Args& args) {
  ItemOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--item") {
      o.item = static_cast<int32_t>(ParseWholeNumber(value(), arg, 0, INT32_MAX));
    } else if (arg == "--out") {
      o.out = value();
    } else if (arg == "--seed") {
      o.seed = static_cast<uint32_t>(ParseWholeNumber(value(), arg, 0, UINT32_MAX));
    } else if (arg == "--size") {
      const std::string& v = value();
      const size_t x = v.find_first_of("xX");
      if (x == std::string::npos) throw std::invalid_argument("--size wants WxH, not '" + v + "'");
      o.width = static_cast<int32_t>(ParseWholeNumber(v.substr(0, x), arg, 1, kMaxBitmapSide));
      o.height = static_cast<int32_t>(ParseWholeNumber(v.substr(x + 1), arg, 1, kMaxBitmapSide));
      if (int64_t{o.width} * o.height > kMaxBitmapPixels) throw std::invalid_argument("--size is too large");
    } else if (!arg.empty() && arg[0] == '-') {
      throw std::invalid_argument("unknown option '" + arg + "'");
    } else if (!o.saver) {
      o.saver = arg;
    } else {
      throw std::invalid_argument("one screen saver at a time, not also '" + arg + "'");
    }
  }
  return o;
}

}  // namespace

bool WantsRenderItem(const Args& args) { return std::find(args.begin(), args.end(), "--item") != args.end(); }

int RunRenderItem(const Args& args) {
  ItemOptions o;
  try {
    o = ParseItemOptions(args);
    if (!o.help && !o.saver) throw std::invalid_argument("which screen saver? (SAVER)");
    if (!o.help && !o.out) throw std::invalid_argument("where to? (--out FILE.png)");
  } catch (const std::invalid_argument& e) {
    std::cerr << "lumaframer render: " << e.what() << "\n\n" << kUsage;
    return 2;
  }
  if (o.help) {
    std::cout << kUsage;
    return 0;
  }

  const Payload payload = ReadPayloadFile(*o.saver);
  TempFolder temp;
  RendererCaptionText text;
  Random random(o.seed);
  ComposeOptions compose;
  compose.width = o.width;
  compose.height = o.height;
  const auto index = static_cast<size_t>(*o.item);
  const Bitmap32 frame = ComposePayloadItem(*o.saver, payload, index, compose, temp, text, random);
  WritePng(*o.out, frame);

  const MediaItem& item = payload.images[index];
  std::cout << "item " << index << " (" << item.ext << ", size mode "
            << EffectiveSizeMode(item.item_size_mode, payload.header.stretch) << (item.mask_index >= 0 ? ", masked" : "")
            << "), " << o.width << " x " << o.height << ": wrote " << o.out->string() << "\n";
  return 0;
}

}  // namespace lf::tools
