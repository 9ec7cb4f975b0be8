#pragma once
// The common end of a full-screen run: the password check, stopping the
// media and closing the window, or, while a transition still runs, asking
// the worker to stop and completing the close when it has ended.
//
// Written over an interface of the window's actions so that the order of the
// steps is tested without a window. The transition's completion handler of
// the slideshow calls FinishScreenSaver(true) again while the stop request
// is set.

namespace lf {

class RunEndActions {
 public:
  virtual ~RunEndActions() = default;
  virtual bool TransitionRunning() = 0;
  virtual bool StopTransitionRequested() = 0;
  // Exit handling off (and the slideshow timer with it) / on again.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // The screen-saver password check; true lets the run end. A window
  // without its mode controller has no check and answers true.
  virtual bool VerifyPassword() = 0;
  // Stops the player and deletes its temporary file.
  virtual void StopMedia() = 0;
  virtual void CloseWindow() = 0;
  // SkipFinalFrame and StopTransition for the running worker.
  virtual void SetSkipFinalFrame() = 0;
  virtual void RequestStopTransition() = 0;
};

// FinishScreenSaver(exit). Errors of the stopping and closing steps are
// swallowed; the window then stays open.
void FinishScreenSaver(bool exit, RunEndActions& actions);

}  // namespace lf
