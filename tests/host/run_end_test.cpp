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
  bool running = false;
  bool stop_requested = false;
  bool password_ok = true;
  bool stop_media_throws = false;
  std::vector<std::string> log;

  bool TransitionRunning() override { return running; }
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
  void StopTransitionWithoutFinalFrame() override {
    log.push_back("stop transition");
    stop_requested = true;
  }
  void EnableTimer() override { log.push_back("timer on"); }
};

using Log = std::vector<std::string>;

TEST(FinishScreenSaver, EndsAfterThePasswordCheck) {
  FakeRun run;
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"suspend", "password", "resume", "stop media", "close"}));
}

TEST(FinishScreenSaver, RefusedPasswordKeepsTheRunGoing) {
  FakeRun run;
  run.password_ok = false;
  FinishScreenSaver(true, run);
  EXPECT_EQ(run.log, (Log{"suspend", "password", "resume"}));
}

TEST(FinishScreenSaver, NoAnswerDoesNothing) {
  FakeRun run;
  FinishScreenSaver(false, run);
  run.running = true;
  FinishScreenSaver(false, run);
  EXPECT_TRUE(run.log.empty());
}

TEST(FinishScreenSaver, RunningTransitionIsStoppedAndTheCloseCompletedByItsEnd) {
  FakeRun run;
  run.running = true;
  FinishScreenSaver(true, run);
  // No password check yet; the music stops at once.
  EXPECT_EQ(run.log, (Log{"stop media", "stop transition"}));

  run.log.clear();
  run.running = false;  // the worker has ended
  RestartTimer(run);
  EXPECT_EQ(run.log, (Log{"timer on", "suspend", "password", "resume", "stop media", "close"}));
}

TEST(FinishScreenSaver, RefusedPasswordAfterATransitionLeavesTheWindowOpen) {
  FakeRun run;
  run.running = true;
  FinishScreenSaver(true, run);
  run.running = false;
  run.password_ok = false;
  run.log.clear();
  RestartTimer(run);
  EXPECT_EQ(run.log, (Log{"timer on", "suspend", "password", "resume"}));
}

TEST(FinishScreenSaver, FailureWhileStoppingIsSwallowedAndTheWindowStays) {
  FakeRun run;
  run.stop_media_throws = true;
  EXPECT_NO_THROW(FinishScreenSaver(true, run));
  EXPECT_EQ(run.log.back(), "stop media");
}

TEST(RestartTimer, WithoutAnExitRequestOnlyRestartsTheTimer) {
  FakeRun run;
  RestartTimer(run);
  EXPECT_EQ(run.log, (Log{"timer on"}));
}

}  // namespace
}  // namespace lf
