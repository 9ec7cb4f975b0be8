// The video branch of the slideshow: clips go to the clip player over the
// background, and their end brings the next item at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/media_device.h"
#include "slideshow/run.h"
#include "slideshow/show_fixture.h"

namespace lf {
namespace {

using test::PlainSpec;
using test::ShowRig;
using test::TestItem;

constexpr Color32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

// Logs each load and play call; with fail set, PlayClip throws MediaError to act like a clip that
// cannot be opened.
class FakeClips final : public ClipPlayer {
 public:
  void LoadClip(int32_t index) override { log.push_back("load " + std::to_string(index)); }
  void PlayClip(int32_t index, int32_t size_mode) override {
    if (fail) throw MediaError("cannot open");
    log.push_back("play " + std::to_string(index) + " mode " + std::to_string(size_mode));
  }
  std::vector<std::string> log;
  bool fail = false;
};

TestItem Clip() {
  TestItem clip;
  // Mixed letter case, which still counts as a video extension; the four bytes only ever reach the
  // fake player.
  clip.ext = ".Avi";
  clip.bytes = std::vector<uint8_t>{'R', 'I', 'F', 'F'};
  clip.size_mode = 2;
  return clip;
}

TEST(SlideshowClips, AClipPlaysOverTheBackgroundAndItsEndBringsTheNextItemAtOnce) {
  FakeClips clips;
  ShowRig::Options o;
  o.clips = &clips;
  // A second monitor of 40 × 30 that should mirror the frame.
  o.other_monitors = {{nullptr, 40, 30}};
  ShowRig rig(PlainSpec({TestItem{kRed, 64, 48}, Clip(), TestItem{kGreen, 64, 48}}), o);
  rig.Start();
  ASSERT_EQ(rig.ShownColor(), kRed);

  rig.Tick();
  // The clip is loaded and then played with its item's size mode.
  EXPECT_EQ(clips.log, (std::vector<std::string>{"load 1", "play 1 mode 2"}));
  EXPECT_EQ(rig.ShownColor(), kBlack) << "the background";
  EXPECT_EQ(rig.second().picture().GetPixel(10, 10), kBlack) << "the second monitor shows the frame too";
  EXPECT_TRUE(rig.show().video_playing());
  // A playing clip sets no caption index.
  EXPECT_EQ(rig.show().caption_index(), -1) << "nothing for the caption or the wallpaper";
  EXPECT_EQ(rig.show().shown_index(), 1);
  // The timer stays off while the clip plays, so only ClipEnded moves the show on.
  EXPECT_FALSE(rig.host().timer_on) << "the clip plays to its end";
  EXPECT_EQ(rig.show().failed_loads(), 0u);

  rig.show().ClipEnded();
  EXPECT_FALSE(rig.show().video_playing());
  EXPECT_TRUE(rig.host().timer_on);
  // A 1 ms interval brings the next item almost at once; after it is shown the interval returns to
  // the 5000 ms item time.
  EXPECT_EQ(rig.host().interval, 1u);
  rig.Tick();
  EXPECT_EQ(rig.second().picture().GetPixel(10, 10), kGreen);
  EXPECT_EQ(rig.host().interval, 5000u);
}

TEST(SlideshowClips, AClipThatCannotBePlayedLeavesTheBackgroundAndTheSlideshowGoesOn) {
  FakeClips clips;
  clips.fail = true;
  ShowRig::Options o;
  o.clips = &clips;
  ShowRig rig(PlainSpec({TestItem{kRed, 64, 48}, Clip(), TestItem{kGreen, 64, 48}}), o);
  rig.Start();
  rig.Tick();
  EXPECT_EQ(rig.ShownColor(), kBlack);
  EXPECT_FALSE(rig.show().video_playing());
  EXPECT_TRUE(rig.host().timer_on);
  // A failed clip leaves the timer at the previous item's interval and counts one failed load.
  EXPECT_EQ(rig.host().interval, 5000u) << "the previous item's time";
  EXPECT_EQ(rig.show().failed_loads(), 1u);
  rig.Tick();
  EXPECT_EQ(rig.ShownColor(), kGreen);
}

TEST(SlideshowClips, ARunThatStartsWithAClipStartsWithTheTimerOff) {
  FakeClips clips;
  ShowRig::Options o;
  o.clips = &clips;
  ShowRig rig(PlainSpec({Clip(), TestItem{kRed, 64, 48}}), o);
  rig.Start();
  EXPECT_TRUE(rig.show().video_playing());
  EXPECT_FALSE(rig.host().timer_on);
  // With the clip shown first, the current index already points at the next item.
  EXPECT_EQ(rig.show().current_image(), 1);
}

TEST(SlideshowClips, WithoutAClipPlayerAClipFailsLikeABrokenPicture) {
  ShowRig rig(PlainSpec({TestItem{kRed, 64, 48}, Clip()}));
  rig.Start();
  rig.Tick();
  // Without a player, the earlier picture stays on screen, unlike the failing player above, which
  // leaves the black background.
  EXPECT_EQ(rig.ShownColor(), kRed);
  EXPECT_EQ(rig.show().failed_loads(), 1u);
}

}  // namespace
}  // namespace lf
