/*
 * Lists the default screen's monitors, asking Xinerama first and RandR 1.5 monitors only when
 * Xinerama reported none; RunMonitors then builds the result from the reported areas, the primary
 * index and the screen size.
 */
#include "host/x11/x11_monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace lf::x11 {

std::vector<MonitorArea> QueryMonitors(Display* display) {
  const int screen = DefaultScreen(display);
  const int32_t width = DisplayWidth(display, screen);
  const int32_t height = DisplayHeight(display, screen);
  std::vector<MonitorArea> reported;
  size_t primary = 0;
  int event_base = 0;
  int error_base = 0;
  if (XineramaQueryExtension(display, &event_base, &error_base) && XineramaIsActive(display)) {
    int count = 0;
    if (XineramaScreenInfo* screens = XineramaQueryScreens(display, &count)) {
      for (int i = 0; i < count; ++i) {
        reported.push_back(MonitorArea{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
      }
      XFree(screens);
    }
  }
  int major = 0;
  int minor = 0;
  if (reported.empty() && XRRQueryExtension(display, &event_base, &error_base) &&
      XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(display, RootWindow(display, screen), True, &count)) {
      // count marks "no primary found", and the first monitor flagged primary replaces it: with
      // three monitors and the second flagged, primary becomes 1; with none flagged it stays 3.
      // Xinerama gives no primary, so there it stays 0.
      primary = static_cast<size_t>(count);
      for (int i = 0; i < count; ++i) {
        if (monitors[i].primary && primary == static_cast<size_t>(count)) primary = static_cast<size_t>(i);
        reported.push_back(MonitorArea{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
      }
      XRRFreeMonitors(monitors);
    }
  }
  return RunMonitors(reported, primary, width, height);
}

}  // namespace lf::x11
