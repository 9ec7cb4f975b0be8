#include "trans/engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"
#include "trans/catalogue.h"
#include "trans/effect_run.h"

namespace lf {
namespace {

using test::EffectRun;
using test::EffectRunOptions;
using test::RunEffect;

class EngineTest : public testing::Test {
 protected:
  HeadlessGuiThread gui_;
  FakeClock clock_{5000};
  Random random_{3};
  HeadlessTarget target_{160, 120, HeadlessTarget::Recording::kPresents};
  Bitmap32 new_ = test::NewTestPicture(160, 120);
  Bitmap32 old_ = test::OldTestPicture(160, 120);

  void SetUp() override { target_.picture() = old_; }
};

TEST_F(EngineTest, EffectZeroCopiesAtOnceWithoutAWorker) {
  TransitionEngine engine(gui_, clock_, random_);
  int terminated = 0;
  engine.StartTransition(target_, new_, 0, 9, 4, false, [&](const TTransThread&) { ++terminated; });
  EXPECT_FALSE(engine.transition_running());
  EXPECT_EQ(engine.trans_thread(), nullptr);
  EXPECT_TRUE(target_.picture() == new_);
  ASSERT_EQ(target_.records().size(), 1u);
  EXPECT_EQ(target_.records()[0].info.kind, PresentKind::kImmediate);
  EXPECT_EQ(gui_.PumpPending(), 0u);
  EXPECT_EQ(terminated, 0);
}

TEST_F(EngineTest, WorkerRunsOnItsOwnCopiesWhileTheGuiThreadPumps) {
  TransitionEngine engine(gui_, clock_, random_);
  Bitmap32 bitmap = new_;
  int terminated = 0;
  // "Door Open" presents the old picture as well as the new one.
  engine.StartTransition(target_, bitmap, 10, 9, 4, false, [&](const TTransThread&) { ++terminated; });
  // The worker waits for the GUI thread to present its first frame.
  EXPECT_TRUE(engine.transition_running());
  EXPECT_NE(engine.trans_thread(), nullptr);
  EXPECT_EQ(engine.trans_steps(), 4);
  // The caller may change its bitmap, and the screen, at once: the worker
  // has its own copy of the new picture and has captured the old one.
  bitmap.Fill(kWhite32);
  target_.picture().Fill(kBlack32);
  bool checked_first_frame = false;
  target_.SetFrameHook([&](const PresentInfo& info, const Bitmap32& picture) {
    if (info.frame != 1) return;
    // The first frame shows the old halves in place, the new picture between
    // x = 61 and 99.
    for (int32_t x : {0, 60, 61, 98, 99, 159}) {
      const Bitmap32& expected = (x >= 61 && x < 99) ? new_ : old_;
      EXPECT_EQ(picture.GetPixel(x, 50), expected.GetPixel(x, 50)) << x;
    }
    checked_first_frame = true;
  });
  gui_.PumpUntil([&] { return terminated > 0; });
  EXPECT_TRUE(checked_first_frame);
  EXPECT_FALSE(engine.transition_running());
  EXPECT_TRUE(target_.picture() == new_);
}

TEST_F(EngineTest, ASecondTransitionOnReusedBitmapsShowsWhatAFirstWould) {
  // The second transition of an engine runs on the storage the first left
  // behind: whatever the first left in it must not show.
  const Bitmap32 third_full = test::OldTestPicture(160, 120);
  for (int32_t effect : {10, 71, 104, 115}) {
    for (const int32_t w : {160, 100}) {
      Bitmap32 third(w, w * 3 / 4);
      third.CopyRect(third_full, third.bounds(), 0, 0);
      third.FillRect(Rect{0, 0, 20, 20}, kWhite32);
      auto frames = [&](bool after_another) {
        HeadlessTarget target(160, 120, HeadlessTarget::Recording::kPresentsAndPictures);
        TransitionEngine engine(gui_, clock_, random_);
        if (after_another) {
          target.picture() = old_;
          engine.StartTransition(target, new_, effect, 0, 6, true);
          gui_.PumpPending();
        }
        target.picture() = new_;
        target.ClearRecords();
        engine.StartTransition(target, third, effect, 0, 6, true);
        std::vector<Bitmap32> pictures;
        for (const PresentRecord& r : target.records()) pictures.push_back(*r.picture);
        return pictures;
      };
      const std::vector<Bitmap32> fresh = frames(false), reused = frames(true);
      ASSERT_EQ(fresh.size(), reused.size()) << effect << ", " << w;
      for (size_t i = 0; i < fresh.size(); ++i) EXPECT_TRUE(fresh[i] == reused[i]) << effect << ", " << w << ": " << i;
    }
  }
}

TEST_F(EngineTest, FramesComposedByTheTargetOrInLentMemoryShowWhatCopiedFramesShow) {
  // The fades hand whole frames as recipes to a target that composes them,
  // or compose them into memory the target lends; the zooms hand recipes
  // too, but go by copy to a target that does not compose; the other
  // effects, and pictures smaller than the target, always go by copy. Two transitions in a
  // row: the second composes into memory that holds an earlier frame.
  enum class Way { kCopied, kLent, kComposed };
  for (int32_t effect : {115, 116, 10, 104}) {
    for (const int32_t w : {160, 100}) {
      Bitmap32 third(w, w * 3 / 4);
      third.CopyRect(old_, third.bounds(), 0, 0);
      third.FillRect(Rect{0, 0, 20, 20}, kWhite32);
      auto frames = [&](Way way, uint64_t* whole_shown) {
        HeadlessTarget target(160, 120, HeadlessTarget::Recording::kPresentsAndPictures);
        target.SetLendsFrames(way == Way::kLent);
        target.SetComposesFrames(way == Way::kComposed);
        TransitionEngine engine(gui_, clock_, random_);
        target.picture() = old_;
        engine.StartTransition(target, new_, effect, 0, 6, true);
        gui_.PumpPending();
        const uint64_t before = target.lent_frames_shown() + target.composed_frames_shown();
        engine.StartTransition(target, third, effect, 0, 6, true);
        std::vector<Bitmap32> pictures;
        for (const PresentRecord& r : target.records()) pictures.push_back(*r.picture);
        *whole_shown = target.lent_frames_shown() + target.composed_frames_shown() - before;
        return pictures;
      };
      uint64_t none = 0;
      const std::vector<Bitmap32> copied = frames(Way::kCopied, &none);
      EXPECT_EQ(none, 0u);
      for (const Way way : {Way::kLent, Way::kComposed}) {
        uint64_t shown = 0;
        const std::vector<Bitmap32> whole = frames(way, &shown);
        // Only the second transition's frames count here.
        const bool whole_frames = effect >= 115 || (effect == 104 && way == Way::kComposed);
        EXPECT_EQ(shown > 0, whole_frames && w == 160) << effect << ", " << w;
        ASSERT_EQ(copied.size(), whole.size()) << effect << ", " << w;
        for (size_t i = 0; i < copied.size(); ++i) {
          EXPECT_TRUE(copied[i] == whole[i]) << effect << ", " << w << ": " << i;
        }
      }
    }
  }
}

TEST_F(EngineTest, CompletionEventRunsOnTheGuiThreadAfterTheWorkerHasFinished) {
  TransitionEngine engine(gui_, clock_, random_);
  int terminated = 0;
  engine.StartTransition(target_, new_, 5, 9, 8, true, [&](const TTransThread& sender) {
    ++terminated;
    EXPECT_TRUE(gui_.OnGuiThread());
    EXPECT_FALSE(engine.transition_running());
    EXPECT_EQ(engine.trans_thread(), nullptr);
    EXPECT_EQ(sender.effect(), 5);
    EXPECT_TRUE(sender.new_bitmap().empty());
    EXPECT_TRUE(sender.old_bitmap().empty());
    EXPECT_TRUE(sender.work_bitmap().empty());
  });
  // Wait returns once the transition has ended; the event may still be queued.
  EXPECT_FALSE(engine.transition_running());
  EXPECT_TRUE(target_.picture() == new_);
  gui_.PumpUntil([&] { return terminated > 0; });
  EXPECT_EQ(gui_.PumpPending(), 0u);
  EXPECT_EQ(terminated, 1);
}

TEST_F(EngineTest, StartingWhileATransitionRunsIsRefused) {
  TransitionEngine engine(gui_, clock_, random_);
  engine.StartTransition(target_, new_, 1, 0, 4, false);
  EXPECT_THROW(engine.StartTransition(target_, new_, 2, 0, 4, false), std::logic_error);
  gui_.PumpUntil([&] { return !engine.transition_running(); });
  // Once it has ended the next one starts, also before the completion event ran.
  EXPECT_NO_THROW(engine.StartTransition(target_, new_, 2, 0, 4, true));
  EXPECT_TRUE(target_.picture() == new_);
}

// Every frame lasts at least the delay from its start, sleeping in 1 ms
// slices, and sleeps at least once even with no delay. "Slide From Left"
// with 4 steps waits after its first three frames.
TEST_F(EngineTest, WaitFramePacesEveryFrame) {
  const struct {
    int32_t delay;
    uint64_t sleeps;
  } cases[] = {{0, 3}, {1, 3}, {9, 27}};
  for (const auto& c : cases) {
    FakeClock clock(100);
    TransitionEngine engine(gui_, clock, random_);
    engine.StartTransition(target_, new_, 5, c.delay, 4, true);
    EXPECT_EQ(clock.sleeps(), c.sleeps) << c.delay;
  }
}

TEST_F(EngineTest, WaitFrameCopesWithTheTickCountWrapping) {
  FakeClock clock(UINT32_MAX - 10);
  TransitionEngine engine(gui_, clock, random_);
  engine.StartTransition(target_, new_, 5, 9, 4, true);
  EXPECT_EQ(clock.sleeps(), 27u);
}

TEST_F(EngineTest, OnlyThePicturesAreaOfALargerCanvasTakesPart) {
  HeadlessTarget canvas(200, 150);
  canvas.picture().Fill(0xFF123456u);
  TransitionEngine engine(gui_, clock_, random_);
  engine.StartTransition(canvas, new_, 7, 0, 4, true);
  for (int32_t y = 0; y < 150; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const Color32 expected = (x < 160 && y < 120) ? new_.GetPixel(x, y) : 0xFF123456u;
      ASSERT_EQ(canvas.picture().GetPixel(x, y), expected) << x << ", " << y;
    }
  }
}

// A stop request ends the effect within one frame; the complete new picture
// still follows unless SkipFinalFrame is set. Every effect of the catalogue.
TEST(EngineStop, EndsTheEffectWithinOneFrame) {
  for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
    for (bool skip : {false, true}) {
      EffectRunOptions options;
      options.effect = effect;
      options.steps = 32;
      options.delay = 9;
      options.skip_final_frame = skip;
      options.handover = HeadlessGuiThread::Handover::kQueued;
      options.before_present = [](const PresentInfo& info, TransitionEngine& engine) {
        if (info.frame == 3) engine.RequestStop();
      };
      const EffectRun run = RunEffect(options);
      uint32_t last_frame = 0;
      for (const auto& r : run.records) {
        if (r.info.kind == PresentKind::kEffect) last_frame = std::max(last_frame, r.info.frame);
      }
      EXPECT_GE(last_frame, 3u) << effect;
      EXPECT_LE(last_frame, 4u) << effect;
      ASSERT_FALSE(run.records.empty());
      EXPECT_EQ(run.records.back().info.kind == PresentKind::kFinalFrame, !skip) << effect;
      EXPECT_EQ(run.picture == run.new_picture, !skip) << effect;
    }
  }
}

TEST(EngineFailure, AnEffectThatFailsEndsSilentlyWithoutTheFinalFrame) {
  EffectRunOptions options;
  options.effect = 13;
  options.steps = 32;
  options.handover = HeadlessGuiThread::Handover::kQueued;
  options.before_present = [](const PresentInfo& info, TransitionEngine&) {
    if (info.frame == 2) throw std::runtime_error("device lost");
  };
  const EffectRun run = RunEffect(options);
  EXPECT_EQ(run.terminate_events, 1);
  ASSERT_FALSE(run.records.empty());
  for (const auto& r : run.records) {
    EXPECT_EQ(r.info.kind, PresentKind::kEffect);
    EXPECT_EQ(r.info.frame, 1u);
  }
}

TEST_F(EngineTest, AFailedEffectClearsTheFlagsAndFreesTheBitmaps) {
  TransitionEngine engine(gui_, clock_, random_);
  target_.SetPresentHook([](const PresentInfo&) { throw std::runtime_error("device lost"); });
  bool freed = false;
  engine.StartTransition(target_, new_, 1, 9, 4, true, [&](const TTransThread& sender) {
    freed = sender.new_bitmap().empty() && sender.old_bitmap().empty() &&
            sender.work_bitmap().empty();
  });
  EXPECT_FALSE(engine.transition_running());
  gui_.PumpUntil([&] { return freed; });
  EXPECT_EQ(engine.trans_thread(), nullptr);
}

// Step counts below 1 would divide by zero: the effect fails at once and the
// old picture stays.
TEST(EngineFailure, StepCountsBelowOneFailAtOnce) {
  for (int32_t steps : {0, -4}) {
    EffectRunOptions options;
    options.effect = 1;
    options.steps = steps;
    const EffectRun run = RunEffect(options);
    EXPECT_TRUE(run.records.empty()) << steps;
    EXPECT_TRUE(run.picture == run.old_picture) << steps;
    EXPECT_EQ(run.terminate_events, 1);
  }
}

// Effect numbers beyond the catalogue (a character code of the Effect string
// past its end) and negative ones play a random effect of the catalogue.
TEST(EngineRandomEffect, NumbersOutsideTheCatalogueRunARandomEffect) {
  std::set<int32_t> chosen;
  for (int32_t effect : {117, 200, 255, -1, -116, INT_MIN, INT_MAX}) {
    EffectRunOptions options;
    options.effect = effect;
    options.steps = 8;
    const EffectRun run = RunEffect(options);
    ASSERT_GE(run.effect_run, 1) << effect;
    ASSERT_LE(run.effect_run, 116) << effect;
    chosen.insert(run.effect_run);
    // The same presents as that effect asked for by its number.
    options.effect = run.effect_run;
    const EffectRun direct = RunEffect(options);
    ASSERT_EQ(run.records.size(), direct.records.size()) << effect;
    for (size_t i = 0; i < run.records.size(); ++i) {
      EXPECT_EQ(run.records[i].info.dst, direct.records[i].info.dst) << effect;
    }
  }
}

TEST(EngineRandomEffect, ChoiceFollowsTheReseededGenerator) {
  // The generator is re-seeded from the clock at each start: different
  // start times give different effects.
  std::set<int32_t> chosen;
  for (uint32_t start = 0; start < 20; ++start) {
    HeadlessGuiThread gui;
    FakeClock clock(start * 7919);
    Random random(1);
    HeadlessTarget target(32, 24);
    TransitionEngine engine(gui, clock, random);
    int32_t ran = 0;
    engine.StartTransition(target, Bitmap32(32, 24), 117, 0, 4, true,
                           [&](const TTransThread& sender) { ran = sender.effect(); });
    gui.PumpUntil([&] { return ran != 0; });
    chosen.insert(ran);
  }
  EXPECT_GE(chosen.size(), 5u);
}

// Closing while a worker runs: the engine stops it without its final frame,
// services it until it has finished and joins it; the completion event of
// the dead engine is dropped. A frame goes over whole when it ends, so the
// worker may have drawn the next one while the last was seen here, and,
// as an effect looks at the stop after drawing, one more after the stop:
// at most two frames after the one seen.
TEST_F(EngineTest, DestroyingTheEngineStopsAndJoinsARunningWorker) {
  int terminated = 0;
  uint32_t frame_at_close = 0;
  {
    TransitionEngine engine(gui_, clock_, random_);
    engine.StartTransition(target_, new_, 14, 9, 200, false,
                           [&](const TTransThread&) { ++terminated; });
    gui_.PumpUntil([&] { return target_.records().size() >= 30; });
    frame_at_close = target_.records().back().info.frame;
  }
  gui_.PumpPending();
  EXPECT_EQ(terminated, 0);
  ASSERT_FALSE(target_.records().empty());
  EXPECT_EQ(target_.records().back().info.kind, PresentKind::kEffect);
  EXPECT_LE(target_.records().back().info.frame, frame_at_close + 2);
}

TEST_F(EngineTest, ShutdownKeepsTheCompletionEventOfALivingEngine) {
  TransitionEngine engine(gui_, clock_, random_);
  int terminated = 0;
  engine.StartTransition(target_, new_, 14, 9, 200, false, [&](const TTransThread&) {
    ++terminated;
    EXPECT_TRUE(engine.stop_transition());
  });
  engine.Shutdown();
  EXPECT_FALSE(engine.transition_running());
  EXPECT_TRUE(engine.skip_final_frame());
  gui_.PumpUntil([&] { return terminated > 0; });
  EXPECT_EQ(terminated, 1);
}

TEST_F(EngineTest, CompletionEventMayStartTheNextTransition) {
  TransitionEngine engine(gui_, clock_, random_);
  int terminated = 0;
  std::function<void(const TTransThread&)> next = [&](const TTransThread&) {
    if (++terminated < 3) engine.StartTransition(target_, new_, 5, 0, 4, false, next);
  };
  engine.StartTransition(target_, new_, 5, 0, 4, false, next);
  gui_.PumpUntil([&] { return terminated == 3; });
  EXPECT_FALSE(engine.transition_running());
}

}  // namespace
}  // namespace lf
