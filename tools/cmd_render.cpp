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

#include "payload/path_text.h"
#include "platform/clock.h"
#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "platform/random.h"
#include "slideshow/run_offscreen.h"
#include "tools/cli.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/png_read.h"
#include "tools/png_write.h"
#include "tools/render_item.h"
#include "tools/test_pictures.h"
#include "trans/catalogue.h"
#include "trans/engine.h"

namespace lf::tools {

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

struct RenderOptions {
  std::optional<int32_t> effect;
  std::optional<std::filesystem::path> saver;
  bool size_given = false;
  PixelSize size{320, 240};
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
  int32_t sheet_frames = 12;
  int32_t columns = 4;
  bool list = false;
};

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

Bitmap32 LoadPicture(const std::optional<std::filesystem::path>& file, int32_t width,
                     int32_t height, Bitmap32 (*generate)(int32_t, int32_t)) {
  if (!file) return generate(width, height);
  const Bitmap32 read = ReadPng(*file);
  // Stretched to the size, as a picture in stretch mode would be.
  Bitmap32 sized(width, height);
  StretchNearest(sized, sized.bounds(), read, read.bounds());
  return sized;
}

// One picture of the run: 0 is the screen before the transition, then one
// per frame of the effect, then the final frame.
using FrameSink = std::function<void(int64_t index, const Bitmap32& picture)>;

struct PlayResult {
  int32_t effect_run = 0;  // 0 when shown at once
  int64_t effect_frames = 0;
  int64_t pictures = 0;
};

// Deterministic: the fake clock starts at the same tick every time, and the
// engine seeds the generator from it, so a second play repeats the first.
PlayResult PlayOffScreen(const Bitmap32& old_picture, const Bitmap32& new_picture,
                         int32_t effect, int32_t steps, const FrameSink& sink) {
  PlayResult result;
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  FakeClock clock(1);
  Random random(1);
  HeadlessTarget target(new_picture.width(), new_picture.height());
  target.picture() = old_picture;
  sink(result.pictures++, target.picture());
  target.SetFrameHook([&](const PresentInfo& info, const Bitmap32& picture) {
    if (info.kind == PresentKind::kEffect) ++result.effect_frames;
    sink(result.pictures++, picture);
  });
  bool terminated = false;
  {
    TransitionEngine engine(gui, clock, random);
    engine.StartTransition(target, new_picture, effect, 0, steps, true,
                           [&](const TTransThread& sender) {
                             result.effect_run = sender.effect();
                             terminated = true;
                           });
    if (effect != 0) gui.PumpUntil([&] { return terminated; });
  }
  target.FinishFrames();
  return result;
}

Bitmap32 ContactSheet(const std::vector<Bitmap32>& frames, int32_t columns) {
  constexpr int32_t kGap = 8;
  const int32_t w = frames.front().width(), h = frames.front().height();
  const auto count = static_cast<int32_t>(frames.size());
  const int32_t cols = std::min(columns, count);
  const int32_t rows = (count + cols - 1) / cols;
  const int64_t sheet_w = int64_t{cols} * (w + kGap) + kGap;
  const int64_t sheet_h = int64_t{rows} * (h + kGap) + kGap;
  if (sheet_w > kMaxBitmapSide || sheet_h > kMaxBitmapSide || sheet_w * sheet_h > kMaxBitmapPixels) {
    throw std::invalid_argument("the contact sheet would be too large: use a smaller --size or fewer frames");
  }
  Bitmap32 sheet(static_cast<int32_t>(sheet_w), static_cast<int32_t>(sheet_h));
  sheet.Fill(Argb(255, 32, 32, 32));
  for (int32_t i = 0; i < count; ++i) {
    sheet.CopyRect(frames[static_cast<size_t>(i)], frames[static_cast<size_t>(i)].bounds(),
                   kGap + (i % cols) * (w + kGap), kGap + (i / cols) * (h + kGap));
  }
  return sheet;
}

std::string FrameFileName(int64_t index) {
  std::string digits = std::to_string(index);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "frame_" + digits + ".png";
}

// Sample times of a saver run: every frame at the rate, or the sheet's
// pictures evenly spread from the start to the end.
std::vector<uint32_t> SampleTimes(int64_t duration_ms, int64_t count) {
  std::vector<uint32_t> times;
  for (int64_t i = 0; i < count; ++i) {
    times.push_back(static_cast<uint32_t>(count == 1 ? duration_ms : i * duration_ms / (count - 1)));
  }
  return times;
}

int RenderSaver(const RenderOptions& o, const CommandLine& cl) {
  if (!o.out_dir && !o.sheet) return cl.UsageError("nothing to write (--out DIR or --sheet FILE)");
  OffscreenOptions options;
  options.saver = *o.saver;
  options.width = o.size_given ? o.size.width : 640;
  options.height = o.size_given ? o.size.height : 480;
  std::string sizes;
  if (!o.monitors.empty()) {
    options.width = o.monitors.front().width;
    options.height = o.monitors.front().height;
    for (size_t i = 1; i < o.monitors.size(); ++i) {
      options.other_monitors.push_back(OffscreenMonitor{o.monitors[i].width, o.monitors[i].height});
    }
  }
  // The whole desktop: every monitor side by side.
  int32_t desktop_width = 0, desktop_height = 0;
  for (const PixelSize& m : o.monitors.empty() ? std::vector<PixelSize>{{options.width, options.height}} : o.monitors) {
    desktop_width += m.width;
    desktop_height = std::max(desktop_height, m.height);
    sizes += (sizes.empty() ? "" : " + ") + std::to_string(m.width) + " x " + std::to_string(m.height);
  }
  options.seed = o.seed;
  if (o.desktop) options.desktop = LoadPicture(o.desktop, desktop_width, desktop_height, GeneratedOldPicture);

  const int64_t duration = int64_t{o.seconds} * 1000;
  std::vector<uint32_t> frame_times;
  if (o.out_dir) {
    std::filesystem::create_directories(*o.out_dir);
    for (int64_t i = 0; i * 1000 <= duration * o.fps; ++i) frame_times.push_back(static_cast<uint32_t>(i * 1000 / o.fps));
  }
  const std::vector<uint32_t> sheet_times = SampleTimes(duration, o.sheet ? o.sheet_frames : 0);
  std::vector<uint32_t> times;
  std::merge(frame_times.begin(), frame_times.end(), sheet_times.begin(), sheet_times.end(), std::back_inserter(times));
  times.erase(std::unique(times.begin(), times.end()), times.end());

  int64_t written = 0;
  size_t next_frame = 0, next_sheet = 0;
  std::vector<Bitmap32> sheet_frames;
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
  if (o.sheet) WritePng(*o.sheet, ContactSheet(sheet_frames, o.columns));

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

  const Bitmap32 old_picture = LoadPicture(o.old_file, o.size.width, o.size.height, GeneratedOldPicture);
  const Bitmap32 new_picture = LoadPicture(o.new_file, o.size.width, o.size.height, GeneratedNewPicture);
  if (o.out_dir) std::filesystem::create_directories(*o.out_dir);

  int64_t written = 0;
  PlayResult played = PlayOffScreen(old_picture, new_picture, *o.effect, o.steps,
                                    [&](int64_t index, const Bitmap32& picture) {
                                      if (!o.out_dir) return;
                                      WritePng(*o.out_dir / FrameFileName(index), picture);
                                      ++written;
                                    });

  if (o.sheet) {
    // Evenly spaced over every picture of the run, first and last included;
    // the second play repeats the first exactly.
    const int64_t total = played.pictures;
    const int64_t wanted = std::min<int64_t>(o.sheet_frames, total);
    std::vector<int64_t> picks;
    for (int64_t i = 0; i < wanted; ++i) {
      picks.push_back(wanted == 1 ? total - 1 : (i * (total - 1) + (wanted - 1) / 2) / (wanted - 1));
    }
    std::vector<Bitmap32> frames;
    PlayOffScreen(old_picture, new_picture, *o.effect, o.steps,
                  [&](int64_t index, const Bitmap32& picture) {
                    if (std::find(picks.begin(), picks.end(), index) != picks.end()) frames.push_back(picture);
                  });
    WritePng(*o.sheet, ContactSheet(frames, o.columns));
  }

  std::cout << "effect ";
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
