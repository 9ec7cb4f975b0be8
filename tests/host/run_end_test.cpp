#include "host/run_end.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lf {
namespace {

// Records the window's actions in order; the transition flag and the
// password answer are set by each test.
class FakeRun final : public RunEndActions {
 public:
  // What TransitionRunning answers, one call after the other; the last
  // answer repeats.
  std::vector<bool> running{false};
  bool stop_requested = false;
  bool password_ok = true;
  bool stop_media_throws = false;
  std::vector<std::string> log;

  bool TransitionRunning() override {
    log.push_back("running?");
    const bool answer = running.front();
    if (running.size() > 1) running.erase(running.begin());
    return answer;
  }
  bool StopTransitionRequested() override { return stop_requested; }
  void Suspend() override { log.push_back("suspend"); }
  void Resume() override { log.push_back("resume"); }
  bool VerifyPassword() override {
    log.push_back("password");
    return password_ok;
  }
  void StopMedia() override {
    log.push_back("stop media");
    if (stop_media_throws) throw std::runtime_error("device busy");
  }
  void CloseWindow() override { log.push_back("close"); }
  void SetSkipFinalFrame() override { log.push_back("skip final frame"); }
  void RequestStopTransition() override {
    log.push_back("stop transition");
    stop_requested = true;
  }
};

using Log = std::vector<std::string>;

TEST(FinishScreenSaver, EndsAfterThePasswordCheck) {
  FakeRun run;
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"running?", "suspend", "password", "resume", "stop media", "close"}));
}

TEST(FinishScreenSaver, RefusedPasswordKeepsTheRunGoing) {
  FakeRun run;
  run.password_ok = false;
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"running?", "suspend", "password", "resume"}));
}

TEST(FinishScreenSaver, NoAnswerDoesNothing) {
  for (const bool running : {false, true}) {
    FakeRun run;
    run.running = {running};
    FinishScreenSaver(false, run);
    EXPECT_EQ(run.log, (Log{"running?"}));
  }
}

TEST(FinishScreenSaver, RunningTransitionIsStoppedWithoutItsFinalFrameAndTheCloseCompletedByItsEnd) {
  FakeRun run;
  run.running = {true};
  FinishScreenSaver(true, run);
  // No password check yet; the music stops at once; the worker learns to
  // leave out its last frame before it learns to stop.
  EXPECT_EQ(run.log, (Log{"running?", "stop media", "skip final frame", "stop transition"}));
  EXPECT_TRUE(run.stop_requested);

  // The worker's completion asks again once it has ended.
  run.log.clear();
  run.running = {false};
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"running?", "suspend", "password", "resume", "stop media", "close"}));
}

TEST(FinishScreenSaver, AWorkerEndingWhileTheExitIsDecidedStillGetsThePasswordCheck) {
  // Running when the exit is decided, ended a moment later: the close waits
  // for the completion's call, which checks the password.
  FakeRun run;
  run.running = {true, false};
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"running?", "stop media", "skip final frame", "stop transition"}));
}

TEST(FinishScreenSaver, RefusedPasswordAfterATransitionLeavesTheWindowOpen) {
  FakeRun run;
  run.running = {true};
  FinishScreenSaver(true, run);
  run.running = {false};
  run.password_ok = false;
  run.log.clear();
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"running?", "suspend", "password", "resume"}));
}

TEST(FinishScreenSaver, FailureWhileStoppingIsSwallowedAndTheWindowStays) {
  FakeRun run;
  run.stop_media_throws = true;
  EXPECT_NO_THROW(FinishScreenSaver(true, run));
  EXPECT_EQ(run.log.back(), "stop media");
}

}  // namespace
}  // namespace lf
