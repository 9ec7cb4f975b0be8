// The studio's frame counts are the engine's: every effect counted as
// `lumaframer render --effect` plays it, at sizes and step counts where
// effects show more frames than steps, and the mean over a choice. Counted
// ahead on workers, they are kept in a cache folder between runs; a file of
// another version or a damaged one is counted again and rewritten, and
// quitting cuts a count short without keeping it.

#include "studio/effect_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "author/render.h"
#include "gfx/bitmap32.h"
#include "studio/frame_counts.h"
#include "support/test_files.h"
#include "trans/catalogue.h"

namespace lf::studio {
namespace {

int64_t RenderedFrames(int32_t effect, int32_t width, int32_t height, int32_t steps) {
  Bitmap32 old_picture(width, height), new_picture(width, height);
  old_picture.Fill(0xFF203040u);
  new_picture.Fill(0xFFE0C0A0u);
  return author::PlayEffectOffscreen(old_picture, new_picture, effect, steps, [](int64_t, const Bitmap32&) {})
      .effect_frames;
}

TEST(StudioEffectFrames, EveryEffectCountsAsTheEnginePlaysIt) {
  struct Screen {
    int32_t width, height, steps;
  };
  // Small screens keep the run short; 30 steps is not a multiple of 4, and
  // odd sides catch rounding.
  const Screen screens[] = {{160, 90, 32}, {101, 77, 30}};
  bool more_than_steps = false;
  for (const Screen& s : screens) {
    for (int32_t effect = 1; effect <= kEffectCount; ++effect) {
      const int64_t counted = CountEffectFrames(effect, s.width, s.height, s.steps);
      ASSERT_EQ(counted, RenderedFrames(effect, s.width, s.height, s.steps))
          << "effect " << effect << " at " << s.width << "x" << s.height << ", " << s.steps << " steps";
      more_than_steps = more_than_steps || counted >= 2 * s.steps;
    }
  }
  EXPECT_TRUE(more_than_steps) << "no effect shows twice as many frames as steps: the fixture shows nothing";
}

TEST(StudioEffectFrames, TheMeanOfAChoiceAndOfNone) {
  const int64_t a = RenderedFrames(14, 160, 90, 32), b = RenderedFrames(1, 160, 90, 32);
  EXPECT_DOUBLE_EQ(MeanEffectFrames({14, 1}, 160, 90, 32), static_cast<double>(a + b) / 2);
  // Asked again, from what was kept; a repeat weighs as the show picks it.
  EXPECT_DOUBLE_EQ(MeanEffectFrames({14, 14, 1}, 160, 90, 32), static_cast<double>(2 * a + b) / 3);
  EXPECT_EQ(MeanEffectFrames({}, 160, 90, 32), 0);
}

class StudioFrameCounts : public ::testing::Test {
 protected:
  std::string CacheText() const {
    std::ifstream in(CacheFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path CacheFile() const { return FrameCounts(cache_.path(), "1.0", 1).CacheFile(160, 90, 32); }

  test::ScratchDir cache_;
};

TEST_F(StudioFrameCounts, CountedAheadOnAWorkerAndKeptForTheNextRun) {
  const double mean = static_cast<double>(RenderedFrames(14, 160, 90, 32) + RenderedFrames(1, 160, 90, 32)) / 2;
  {
    FrameCounts counts(cache_.path(), "1.0");
    EXPECT_FALSE(counts.Mean({14, 1}, 160, 90, 32)) << "answered before anything was counted";
    EXPECT_DOUBLE_EQ(counts.WaitMean({14, 1}, 160, 90, 32), mean);
    EXPECT_EQ(counts.Mean({}, 160, 90, 32), 0.0);
  }
  // The next run answers at once: nothing could have been counted yet.
  FrameCounts next(cache_.path(), "1.0");
  const auto kept = next.Mean({14, 1}, 160, 90, 32);
  ASSERT_TRUE(kept) << CacheText();
  EXPECT_DOUBLE_EQ(*kept, mean);
  // Another screen is counted, not taken from this one's file.
  EXPECT_FALSE(next.Mean({14, 1}, 161, 90, 32));
}

TEST_F(StudioFrameCounts, AnotherVersionsOrADamagedFileIsCountedAgainAndRewritten) {
  const double mean = static_cast<double>(RenderedFrames(14, 160, 90, 32) + RenderedFrames(1, 160, 90, 32)) / 2;
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"another version's", "lumaframer-effect-frames 0.9 160 90 32\n14 5\n1 5\n"},
      {"another screen's", "lumaframer-effect-frames 1.0 320 180 32\n14 5\n1 5\n"},
      {"cut off in its first line", "lumaframer-effect-fr"},
      {"a count that is not a number", "lumaframer-effect-frames 1.0 160 90 32\n14 5\n1 x\n"},
      {"an effect that does not exist", "lumaframer-effect-frames 1.0 160 90 32\n14 5\n1 5\n117 5\n"},
      {"a negative count", "lumaframer-effect-frames 1.0 160 90 32\n14 5\n1 -5\n"},
      {"an effect twice", "lumaframer-effect-frames 1.0 160 90 32\n14 5\n1 5\n14 6\n"},
      {"not text", "\x89PNG\r\n\x1a\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(CacheFile().parent_path());
    std::ofstream(CacheFile(), std::ios::binary) << c.text;
    {
      FrameCounts counts(cache_.path(), "1.0");
      EXPECT_FALSE(counts.Mean({14, 1}, 160, 90, 32)) << c.what << ": taken from the file";
      EXPECT_DOUBLE_EQ(counts.WaitMean({14, 1}, 160, 90, 32), mean) << c.what;
    }
    EXPECT_EQ(CacheText().rfind("lumaframer-effect-frames 1.0 160 90 32\n", 0), 0u) << c.what << ": " << CacheText();
    FrameCounts next(cache_.path(), "1.0");
    const auto kept = next.Mean({14, 1}, 160, 90, 32);
    ASSERT_TRUE(kept) << c.what << ": not rewritten";
    EXPECT_DOUBLE_EQ(*kept, mean) << c.what;
  }
}

TEST_F(StudioFrameCounts, QuittingStopsTheWorkerAndKeepsOnlyWholeCounts) {
  const std::atomic<bool> stopped{true};
  EXPECT_FALSE(CountEffectFrames(5, 160, 90, 32, stopped)) << "a count cut short gave a number";

  // All 116 effects on a large screen: many seconds on one worker.
  std::vector<int32_t> all;
  for (int32_t e = 1; e <= kEffectCount; ++e) all.push_back(e);
  auto counts = std::make_unique<FrameCounts>(cache_.path(), "1.0", 1);
  const std::filesystem::path file = counts->CacheFile(3840, 2160, 960);
  counts->Prepare({}, 3840, 2160, 960);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(counts->Mean(all, 3840, 2160, 960));
  counts.reset();  // returns once the worker has stopped

  // What was counted whole is kept, and exactly; the rest is not there.
  std::ifstream in(file, std::ios::binary);
  std::string head;
  std::getline(in, head);
  int32_t effect = 0;
  int64_t frames = 0, kept = 0;
  while (in >> effect >> frames) {
    ++kept;
    EXPECT_EQ(frames, CountEffectFrames(effect, 3840, 2160, 960)) << "effect " << effect;
  }
  EXPECT_LT(kept, kEffectCount);
}

}  // namespace
}  // namespace lf::studio
