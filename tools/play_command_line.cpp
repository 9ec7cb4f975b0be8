/*
 * Builds the parser for `lumaframer play`, runs it over the arguments after rewriting the daemons'
 * single-dash spellings, and turns the parsed values into one PlayRequest. The mode is settled
 * after parsing: --root, then --window, then a valid --window-id, each overriding the one before.
 * The parser itself refuses --window beside either of the other two. No display is touched; a
 * window id that does not parse is reported as a usage error.
 */
#include "tools/play_command_line.h"

#include "slideshow/run.h"
#include "tools/command_line.h"

namespace lf::tools {
namespace {

constexpr char kDescription[] =
    "Plays a screen saver on an X11 display, as the Windows player's full-screen run\n"
    "plays it: the same slideshow, transitions, display times and exit settings (the\n"
    "payload's, with the stored ones of `--settings` over them).\n"
    "\n"
    "Without a mode it covers every monitor with a window of its own and ends on\n"
    "input as the exit settings allow (a mouse move beyond 5 pixels, a click, a key).\n"
    "F1 ends it and opens the builder's page; F2, the wallpaper command, works only\n"
    "in the Windows player and does nothing here. The exit link opens with xdg-open.\n"
    "\n"
    "As a hack of a screen-saver daemon (XScreenSaver), --root or --window-id draws\n"
    "into the daemon's window and leaves input to the daemon; the run ends when that\n"
    "window goes or on SIGTERM, SIGINT, SIGHUP or SIGQUIT. The daemon's spellings\n"
    "-root and -window-id are accepted too, and a window id given beside --root wins,\n"
    "as preview dialogs append one to the hack's command.";

constexpr char kFooter[] =
    "--settings prints the settings a run uses, one Name=value a line; --set changes\n"
    "one in the stored settings (the file lumaframer/settings.ini in the user's\n"
    "configuration folder) with the configuration dialog's rules: Seconds 1..60 and\n"
    "EffectSpeed 1..10 are kept to their range, Stretch is 0..3 and DisplayOrder 0..2,\n"
    "Booleans are 0 or 1, Effect is a list of effect numbers (1,5,115), all or none,\n"
    "and ExitMouseMove, ExitMouseButton and ExitKeyboard are never all 0.\n"
    "\n"
    "--delay is accepted as daemons pass it and changes nothing: frames come every\n"
    "9 ms as in the Windows player. --fps prints the transitions' frame intervals\n"
    "(median, 90th percentile, mean) and frame rate to stderr when the run ends.\n"
    "LF_X11_NO_SHM=1 has the same effect as --no-shm.";

// The daemons' single-dash spellings, in their long form; nothing after "--"
// is touched.
Args WithDaemonSpellings(const Args& args) {
  Args out;
  bool options_end = false;
  for (const std::string& a : args) {
    // Everything from "--" on, the marker included, is copied unchanged, so a file named -root
    // after it stays a file name.
    if (a == "--") options_end = true;
    // Each of these gains a dash so CLI11 reads it as a long option: "-window-id=ID" becomes
    // "--window-id=ID". A value given as the next argument after -window-id is left alone and
    // still taken by the option.
    if (!options_end && (a == "-root" || a == "-window-id" || a.starts_with("-window-id="))) {
      out.push_back("-" + a);
    } else {
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace

std::variant<PlayRequest, int> ParsePlayCommandLine(const Args& args) {
  CommandLine cl("play", kDescription);
  CLI::App& app = cl.app();
  app.footer(kFooter);
  PlayRequest r;
  // This is set before parsing, so an absent --frame-delay leaves the slideshow's frame delay
  // rather than the struct's initializer.
  r.frame_delay = kSlideshowFrameDelay;
  std::optional<std::filesystem::path> saver;
  std::optional<std::string> window_id;
  bool root = false;
  bool window = false;
  bool no_shm = false;
  // required() makes a missing FILE a usage error, so *saver holds a path once Parse returns none.
  AddPathOption(app, "FILE", saver, "the screen saver (.scr) to play")->required();
  CLI::Option* root_flag =
      app.add_flag("--root", root, "draw into the window XSCREENSAVER_WINDOW names, else the root window");
  CLI::Option* id_option =
      app.add_option("--window-id", window_id, "draw into this window (decimal, or hexadecimal after 0x)")
          ->type_name("ID");
  CLI::Option* window_flag = app.add_flag("--window", window, "play in a normal window of its own, to try it out");
  // A preview dialog appends a window id to a command that says --root:
  // the id wins, as with the daemon's other hacks.
  root_flag->excludes(window_flag);
  id_option->excludes(window_flag);
  // INT32_MAX as the bound lets any delay a daemon passes parse; the value is only stored.
  InRange(app.add_option("--delay", r.delay, "accepted for screen-saver daemons; changes nothing"), 0, INT32_MAX);
  app.add_flag("--fps", r.report_frame_rate, "print the transitions' frame intervals to stderr at the end");
  app.add_flag("--no-shm", no_shm, "put pictures on screen with plain XPutImage, not MIT-SHM");
  // 0 removes the wait between frames, and 1000 ms is the largest delay accepted.
  InRange(app.add_option("--frame-delay", r.frame_delay, "the transitions' frame delay in ms (default 9; 0 for "
                                                         "measurements: as fast as it goes)"),
          0, 1000);
  // The limit runs from 1 second to one day; when the option is absent, stop_after_s stays 0.
  InRange(app.add_option("--stop-after", r.stop_after_s, "end the run after this many seconds"), 1, 86400);
  InRange(app.add_option("--report-transitions", r.report_every,
                         "print a line to stderr after every N transitions (for long measurements)")
              ->type_name("N"),
          1, 1000000);
  app.add_flag("--settings", r.print_settings, "print the settings, one Name=value a line, and play nothing");
  // Extra arguments are off, so each --set takes exactly one NAME=VALUE, and repeats are collected
  // in order into r.changes.
  app.add_option("--set", r.changes, "change a stored setting, and play nothing (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false)
      ->take_all();
  // CLI11 reads a single dash as short options, so the rewrite has to happen before parsing.
  if (const auto done = cl.Parse(WithDaemonSpellings(args))) return *done;
  r.saver = *saver;
  r.shared_memory = !no_shm;
  if (root) r.mode = PlayMode::kRoot;
  // This assignment follows --root, but the parser never lets both flags through together.
  if (window) r.mode = PlayMode::kWindow;
  // The id is parsed only now, after CLI11, so a refusal goes through UsageError with the text as
  // given. A valid id overrides the --root mode.
  if (window_id) {
    const auto id = ParseWindowId(*window_id);
    if (!id) return cl.UsageError("--window-id: '" + *window_id + "' is no window id");
    r.mode = PlayMode::kWindowId;
    r.window_id = *id;
  }
  return r;
}

}  // namespace lf::tools
