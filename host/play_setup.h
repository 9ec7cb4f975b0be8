#pragma once
// The parts of the Linux player's start that are plain data: the window-id
// argument of the screen-saver daemons' convention, and the monitors a run
// covers, from what the X server's Xinerama or RandR extension reported.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lf {

// Where `lumaframer play` draws.
enum class PlayMode {
  kStandAlone,  // its own full-screen windows, ended by input
  kRoot,        // the window XSCREENSAVER_WINDOW names, else the root window
  kWindowId,    // a window given by its id
  kWindow,      // a normal window of its own, for trying a screen saver out
};

// A window id as the daemons write it: decimal, or hexadecimal after "0x"
// (or "0X"); a whole non-zero number that fits 32 bits (X resource ids do).
// Nothing for anything else.
std::optional<uint32_t> ParseWindowId(std::string_view text);

struct MonitorArea {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const MonitorArea&, const MonitorArea&) = default;
};

// The monitors of a run from the reported ones (`primary` indexes the
// primary one, or is out of range when none is marked): the primary first,
// then the others in the reported order; each clipped to the screen;
// empty ones and repeats (mirrored outputs) dropped. With nothing left, the
// whole screen is one monitor.
std::vector<MonitorArea> RunMonitors(const std::vector<MonitorArea>& reported, size_t primary, int32_t screen_width,
                                     int32_t screen_height);

// Whether a daemon's window at `window` (in root coordinates) is the one on
// the primary monitor (`monitors` as RunMonitors gives them, the primary
// first): its centre lies on that monitor, or it covers that monitor's
// centre (a window over every monitor). A daemon that starts one hack per
// monitor has exactly one such window.
bool OnPrimaryMonitor(const MonitorArea& window, const std::vector<MonitorArea>& monitors);

}  // namespace lf
