#pragma once
// X errors of the program: one handler that records them instead of ending
// the process (Xlib's default), so that a window destroyed behind our back
// or a refused shared-memory attach is an answer the caller reads, not a
// crash. GUI thread only, like every X call.

#include <X11/Xlib.h>

#include <cstdint>

namespace lf::x11 {

// Installs the recording handler (once per process).
void InstallErrorHandler();

// True once a request on `drawable` failed with BadWindow or BadDrawable:
// the window is gone.
bool DrawableGone(XID drawable);

// Counts the errors of the requests made while it lives (it syncs with the
// server at both ends).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Syncs, then tells whether any request since the trap was made failed.
  bool Failed();

 private:
  Display* display_;
  uint64_t errors_before_;
};

}  // namespace lf::x11
