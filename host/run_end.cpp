#include "host/run_end.h"

namespace lf {

void FinishScreenSaver(bool exit, RunEndActions& actions) {
  if (exit && !actions.TransitionRunning()) {
    actions.Suspend();
    if (!actions.VerifyPassword()) exit = false;
    actions.Resume();
  }
  if (!exit) return;
  try {
    actions.StopMedia();
    if (!actions.TransitionRunning()) {
      actions.CloseWindow();
    } else {
      actions.StopTransitionWithoutFinalFrame();
    }
  } catch (...) {
    // A failure to stop or close leaves the run going; the next exit input asks again.
  }
}

void RestartTimer(RunEndActions& actions) {
  actions.EnableTimer();
  if (actions.StopTransitionRequested()) FinishScreenSaver(true, actions);
}

}  // namespace lf
