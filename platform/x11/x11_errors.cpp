/*
 * Keeps a process-wide count of X errors and the set of resource ids that failed with BadWindow or
 * BadDrawable. ErrorTrap syncs with the server, so pending errors are counted before it compares
 * the count with its starting value.
 */
#include "platform/x11/x11_errors.h"

#include <set>

namespace lf::x11 {
namespace {

uint64_t g_error_count = 0;
std::set<XID>& GoneDrawables() {
  static std::set<XID> gone;
  return gone;
}

int RecordError(Display*, XErrorEvent* error) {
  ++g_error_count;
  if (error->error_code == BadWindow || error->error_code == BadDrawable) GoneDrawables().insert(error->resourceid);
  // Returning 0 lets Xlib carry on rather than exit.
  return 0;
}

}  // namespace

void InstallErrorHandler() { XSetErrorHandler(RecordError); }

bool DrawableGone(XID drawable) { return GoneDrawables().count(drawable) != 0; }

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  errors_before_ = g_error_count;
}

ErrorTrap::~ErrorTrap() { XSync(display_, False); }

bool ErrorTrap::Failed() {
  XSync(display_, False);
  return g_error_count != errors_before_;
}

}  // namespace lf::x11
