#include "host/run_end.h"

#include <exception>

namespace lf {

void FinishScreenSaver(bool exit, RunEndActions& actions) {
  // Read once: a worker ending between two reads would close the window
  // without the password check.
  const bool running = actions.TransitionRunning();
  if (exit && !running) {
    actions.Suspend();
    if (!actions.VerifyPassword()) exit = false;
    actions.Resume();
  }
  if (!exit) return;
  try {
    actions.StopMedia();
    if (!running) {
      actions.CloseWindow();
    } else {
      // The skip first: a worker that sees the stop must not paint the
      // whole new picture while the run ends.
      actions.SetSkipFinalFrame();
      actions.RequestStopTransition();
    }
  } catch (const std::exception&) {
    // A failure to stop or close leaves the run going; the next exit input asks again.
  }
}

}  // namespace lf
