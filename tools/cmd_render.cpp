// `lumaframer render`: plays one transition effect off screen, with a fake
// clock and the headless present target, and writes what the screen would
// have shown as PNG files: every frame, or one contact sheet of evenly
// spaced frames.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "author/png_write.h"
#include "author/render.h"
#include "author/test_pictures.h"
#include "payload/path_text.h"
#include "show/run_offscreen.h"
#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/render_item.h"
#include "trans/catalogue.h"

namespace lf::tools {

using namespace lf::author;

namespace {

constexpr char kDescription[] =
    "Plays transition effect N (1..116; 0 shows the new picture at once, any\n"
    "other number a random effect) off screen and writes its frames.\n"
    "\n"
    "With --saver, plays a whole screen saver as the player would, on a virtual\n"
    "clock (a run of minutes takes seconds) with a seeded generator, and writes\n"
    "what the screen shows at a chosen rate, or a contact sheet. With --monitors\n"
    "the run covers several monitors, pictured side by side from the left.";

constexpr char kFooter[] =
    "--monitors, --seconds, --fps, --seed and --desktop go with --saver; --steps, --old and\n"
    "--new with --effect.\n"
    "\n"
    "lumaframer render SAVER --item N --out FILE.png composes one item's frame\n"
    "(add --help to it for more).";

// Every option of both modes, filled in by AddRenderOptions. size_given is set after parsing from
// whether --size appeared: size always holds a value, and saver mode must know whether to use its
// own 640x480 default instead.
struct RenderOptions {
  std::optional<int32_t> effect;
  std::optional<std::filesystem::path> saver;
  bool size_given = false;
  PixelSize size{320, 240};
  // With --saver, the monitors from the primary on; when given, they replace size.
  std::vector<PixelSize> monitors;
  int32_t seconds = 30;
  int32_t fps = 10;
  uint32_t seed = 1;
  std::optional<std::filesystem::path> desktop;
  int32_t steps = 32;
  std::optional<std::filesystem::path> old_file;
  std::optional<std::filesystem::path> new_file;
  std::optional<std::filesystem::path> out_dir;
  std::optional<std::filesystem::path> sheet;
  // sheet_frames and columns lay out the contact sheet in both the --saver and the --effect mode.
  int32_t sheet_frames = 12;
  int32_t columns = 4;
  bool list = false;
};

// Registers the options with their defaults and allowed ranges; the rules on which options go
// together are checked later, in RunRender.
void AddRenderOptions(CLI::App& app, RenderOptions& o) {
  app.footer(kFooter);
  app.add_option("--effect", o.effect, "the effect to play")->type_name("N");
  AddPathOption(app, "--saver", o.saver, "the screen saver to play")->type_name("FILE.scr");
  AddSizeOption(app, o.size, "picture or screen size in pixels (default 320x240; 640x480 with --saver)");
  AddSizeListOption(app, "--monitors", o.monitors,
                    "the monitors of the run, the primary first, side by side in the pictures (instead of --size)");
  InRange(app.add_option("--steps", o.steps, "step count (default 32, as the preview)"), 1, 1000000);
  AddPathOption(app, "--old", o.old_file, "the picture on screen before (PNG; default generated)");
  AddPathOption(app, "--new", o.new_file, "the picture the effect brings in (PNG; default generated)");
  AddPathOption(app, "--out", o.out_dir,
                "write every frame as DIR/frame_NNNN.png: frame 0 is the old picture, the last one the final frame")
      ->type_name("DIR");
  AddPathOption(app, "--sheet", o.sheet, "write one contact sheet of evenly spaced frames");
  InRange(app.add_option("--sheet-frames", o.sheet_frames, "frames on the sheet (default 12)"), 1, 1000);
  InRange(app.add_option("--columns", o.columns, "frames per sheet row (default 4)"), 1, 1000);
  app.add_flag("--list", o.list, "list the effects with their numbers");
  InRange(app.add_option("--seconds", o.seconds, "how long to play, in seconds of the virtual clock (default 30)"), 1,
          24 * 3600);
  InRange(app.add_option("--fps", o.fps, "pictures per second written by --out (default 10)"), 1, 1000);
  InRange(app.add_option("--seed", o.seed, "seed of the random generator (default 1)"), 0, INT32_MAX);
  AddPathOption(app, "--desktop", o.desktop,
                "what the desktop shows when the saver starts from it (PNG; default black)");
}

// Pads the index to at least four digits: 7 gives frame_0007.png, and 12345 gives frame_12345.png.
std::string FrameFileName(int64_t index) {
  std::string digits = std::to_string(index);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "frame_" + digits + ".png";
}

// Plays a whole screen saver on the virtual clock and writes the pictures at the requested times;
// it needs --out, --sheet or both, and returns a usage error otherwise.
int RenderSaver(const RenderOptions& o, const CommandLine& cl) {
  if (!o.out_dir && !o.sheet) return cl.UsageError("nothing to write (--out DIR or --sheet FILE)");
  OffscreenOptions options;
  options.saver = *o.saver;
  options.width = o.size_given ? o.size.width : 640;
  options.height = o.size_given ? o.size.height : 480;
  std::string sizes;
  // The first monitor is the primary and sets the main size; each further one goes to
  // other_monitors.
  if (!o.monitors.empty()) {
    options.width = o.monitors.front().width;
    options.height = o.monitors.front().height;
    for (size_t i = 1; i < o.monitors.size(); ++i) {
      options.other_monitors.push_back(OffscreenMonitor{o.monitors[i].width, o.monitors[i].height});
    }
  }
  // The whole desktop: every monitor side by side.
  int32_t desktop_width = 0, desktop_height = 0;
  // Monitors sit side by side, so the desktop is as wide as their sum and as tall as the tallest:
  // 1920x1080 and 1280x1024 give 3200x1080. Without --monitors, the single screen size is used.
  for (const PixelSize& m : o.monitors.empty() ? std::vector<PixelSize>{{options.width, options.height}} : o.monitors) {
    desktop_width += m.width;
    desktop_height = std::max(desktop_height, m.height);
    sizes += (sizes.empty() ? "" : " + ") + std::to_string(m.width) + " x " + std::to_string(m.height);
  }
  options.seed = o.seed;
  // A --desktop picture is made at the whole desktop size, not at the primary monitor's.
  if (o.desktop) options.desktop = PictureOfSize(o.desktop, desktop_width, desktop_height, GeneratedOldPicture);

  const int64_t duration = int64_t{o.seconds} * 1000;
  std::vector<uint32_t> frame_times;
  if (o.out_dir) {
    std::filesystem::create_directories(*o.out_dir);
    // Frame times run from 0 to the end, 1000/fps ms apart, with the end included: 30 s at 10 fps
    // gives 301 frames at 0, 100, ... 30000 ms. Integer division rounds down, so 3 fps gives 0,
    // 333, 666, 1000.
    for (int64_t i = 0; i * 1000 <= duration * o.fps; ++i) frame_times.push_back(static_cast<uint32_t>(i * 1000 / o.fps));
  }
  // With no --sheet, zero samples are asked for.
  const std::vector<uint32_t> sheet_times = SampleTimes(duration, o.sheet ? o.sheet_frames : 0);
  std::vector<uint32_t> times;
  // The two lists become one ascending list holding each time once; std::merge and std::unique
  // need both inputs already in ascending order.
  std::merge(frame_times.begin(), frame_times.end(), sheet_times.begin(), sheet_times.end(), std::back_inserter(times));
  times.erase(std::unique(times.begin(), times.end()), times.end());

  int64_t written = 0;
  size_t next_frame = 0, next_sheet = 0;
  std::vector<Bitmap32> sheet_frames;
  // Each picture is checked against the next time due in both lists, so one picture can serve both
  // a frame file and a sheet entry; files are numbered by frame count, from frame_0000.
  const OffscreenReport report = PlayOffscreen(options, times, [&](uint32_t ms, const Bitmap32& picture) {
    if (next_frame < frame_times.size() && frame_times[next_frame] == ms) {
      WritePng(*o.out_dir / FrameFileName(static_cast<int64_t>(next_frame++)), picture);
      ++written;
    }
    if (next_sheet < sheet_times.size() && sheet_times[next_sheet] == ms) {
      // Equal times (a sheet longer than the run in ms) share one picture.
      while (next_sheet < sheet_times.size() && sheet_times[next_sheet] == ms) {
        sheet_frames.push_back(picture);
        ++next_sheet;
      }
    }
  });
  // ContactSheet lays out the collected pictures, columns to a row.
  if (o.sheet) WritePng(*o.sheet, ContactSheet(sheet_frames, o.columns));

  // The summary joins the monitor sizes with + and gives the report's counts; clips and failed
  // loads appear only when nonzero.
  std::cout << PathText(*o.saver) << ", " << sizes << ", " << o.seconds
            << " s: " << report.steps << " steps, " << report.transitions << " transitions";
  if (report.clips > 0) std::cout << ", " << report.clips << (report.clips == 1 ? " clip" : " clips") << " framed";
  if (report.failed_loads > 0) std::cout << ", " << report.failed_loads << " items not shown";
  std::cout << "\n";
  if (o.out_dir) std::cout << "wrote " << written << " pictures to " << PathText(*o.out_dir) << "\n";
  if (o.sheet) std::cout << "wrote contact sheet " << PathText(*o.sheet) << "\n";
  return 0;
}

void ListEffects() {
  for (const auto& e : EffectCatalogue()) std::cout << e.number << "\t" << e.name << "\n";
}

}  // namespace

// Hands over to the item mode first, then parses. --list wins over every other option, and the
// rules on which options go together are checked before any picture is read or written.
int RunRender(const Args& args) {
  if (WantsRenderItem(args)) return RunRenderItem(args);
  CommandLine cl("render", kDescription);
  RenderOptions o;
  AddRenderOptions(cl.app(), o);
  if (const auto done = cl.Parse(args)) return *done;
  o.size_given = cl.app().count("--size") > 0;
  if (o.list) {
    ListEffects();
    return 0;
  }
  if (o.saver && o.effect) return cl.UsageError("--saver and --effect do not go together");
  if (!o.monitors.empty() && !o.saver) return cl.UsageError("--monitors goes with --saver");
  if (!o.monitors.empty() && o.size_given) return cl.UsageError("--size and --monitors do not go together");
  if (o.saver) {
    try {
      return RenderSaver(o, cl);
    } catch (const std::exception& e) {
      std::cerr << "lumaframer render: " << PathText(*o.saver) << ": " << e.what() << "\n";
      return 1;
    }
  }
  if (!o.effect) return cl.UsageError("which effect? (--effect N, or --saver FILE; --list shows the effects)");

  // When --old or --new is not given, the picture is generated at the chosen size.
  const Bitmap32 old_picture = PictureOfSize(o.old_file, o.size.width, o.size.height, GeneratedOldPicture);
  const Bitmap32 new_picture = PictureOfSize(o.new_file, o.size.width, o.size.height, GeneratedNewPicture);
  if (o.out_dir) std::filesystem::create_directories(*o.out_dir);

  int64_t written = 0;
  // Frames are written as they come when --out is given; the result holds the picture count, the
  // effect that actually ran and its frame count.
  const EffectPlay played = PlayEffectOffscreen(old_picture, new_picture, *o.effect, o.steps,
                                    [&](int64_t index, const Bitmap32& picture) {
                                      if (!o.out_dir) return;
                                      WritePng(*o.out_dir / FrameFileName(index), picture);
                                      ++written;
                                    });

  if (o.sheet) {
    // Evenly spaced over every picture of the run, first and last included;
    // the second play repeats the first exactly.
    const std::vector<int64_t> picks = EvenPicks(played.pictures, o.sheet_frames);
    std::vector<Bitmap32> frames;
    PlayEffectOffscreen(old_picture, new_picture, *o.effect, o.steps,
                  [&](int64_t index, const Bitmap32& picture) {
                    // Only the picture indices chosen by EvenPicks are kept, in the order they are
                    // played.
                    if (std::find(picks.begin(), picks.end(), index) != picks.end()) frames.push_back(picture);
                  });
    WritePng(*o.sheet, ContactSheet(frames, o.columns));
  }

  std::cout << "effect ";
  // An effect_run of 0 means the new picture appeared at once; any other value is the effect that
  // ran, which differs from --effect when a random one was asked for.
  if (played.effect_run == 0) {
    std::cout << "0 (no animation)";
  } else {
    std::cout << played.effect_run << " \"" << EffectByNumber(played.effect_run).name << "\"";
  }
  std::cout << ", " << o.size.width << " x " << o.size.height << ", " << o.steps << " steps: "
            << played.effect_frames << " frames\n";
  if (o.out_dir) std::cout << "wrote " << written << " pictures to " << PathText(*o.out_dir) << "\n";
  if (o.sheet) std::cout << "wrote contact sheet " << PathText(*o.sheet) << "\n";
  return 0;
}

}  // namespace lf::tools
