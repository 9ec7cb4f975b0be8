#pragma once
// The monitors of an X screen, from Xinerama or else RandR; the whole screen
// when neither answers.

#include <X11/Xlib.h>

#include <vector>

#include "host/play_setup.h"

namespace lf::x11 {

std::vector<MonitorArea> QueryMonitors(Display* display);

}  // namespace lf::x11
