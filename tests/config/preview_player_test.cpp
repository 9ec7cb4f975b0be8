// The preview played through the real transition engine, headless, on a
// fake clock.

#include "config/preview_player.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_gui_thread.h"
#include "platform/headless/headless_target.h"

namespace lf {
namespace {

// Drives PreviewPlayer the way the dialog does. EffectClicked records a request, and Tick with the
// selected effect starts a preview only when one was asked for and none is running. The worker
// then presents frames to the headless target until running() turns false. The fixture reads the
// target's recorded presents to tell mixed frames from whole pictures. It covers a click during a
// preview, a resize during one, and destroying the player while it runs.
constexpr int32_t kCrossfade = 115;
constexpr int32_t kSlideFromLeft = 5;

class PreviewPlayerTest : public testing::Test {
 protected:
  // The player is sized to match the target, 119 by 95.
  PreviewPlayerTest() { player_->SetSize(119, 95); }

  const Bitmap32& shown() const { return target_.picture(); }
  const Bitmap32& picture(PreviewPicture which) const { return player_->picture(which); }
  void PumpUntilEnded() {
    gui_.PumpUntil([this] { return !player_->running(); });
  }
  // Whether some present left the frame showing neither picture.
  bool MixShown() const {
    for (const PresentRecord& r : target_.records()) {
      if (*r.picture != picture(PreviewPicture::kFirst) && *r.picture != picture(PreviewPicture::kSecond)) return true;
    }
    return false;
  }

  // These members are declared before player_, so they are destroyed after it and still exist
  // while the player is torn down.
  HeadlessGuiThread gui_;
  FakeClock clock_{1000};
  Random random_{7};
  HeadlessTarget target_{119, 95, HeadlessTarget::Recording::kPresentsAndPictures};
  std::unique_ptr<PreviewPlayer> player_ = std::make_unique<PreviewPlayer>(gui_, clock_, random_, target_);
};

TEST_F(PreviewPlayerTest, TheFirstPreviewEndsOnTheFirstPictureTheNextOnTheSecond) {
  // Before any preview the frame rests on the second picture, so the first preview runs towards
  // the first.
  EXPECT_EQ(shown(), picture(PreviewPicture::kSecond));
  EXPECT_EQ(picture(PreviewPicture::kFirst), DrawPreviewPicture(PreviewPicture::kFirst, 119, 95));
  EXPECT_FALSE(player_->Tick(kCrossfade)) << "nothing was clicked";

  player_->EffectClicked();
  ASSERT_TRUE(player_->Tick(kCrossfade));
  const TTransThread* worker = player_->worker();
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(worker->effect(), kCrossfade);
  EXPECT_EQ(worker->delay(), PreviewPlayer::kFrameDelay);
  EXPECT_EQ(worker->steps(), PreviewPlayer::kSteps);
  // Records are cleared after the start, so MixShown only sees this preview's presents.
  target_.ClearRecords();
  PumpUntilEnded();
  EXPECT_TRUE(MixShown());
  EXPECT_EQ(shown(), picture(PreviewPicture::kFirst));

  player_->EffectClicked();
  ASSERT_TRUE(player_->Tick(kSlideFromLeft));
  target_.ClearRecords();
  PumpUntilEnded();
  EXPECT_TRUE(MixShown());
  EXPECT_EQ(shown(), picture(PreviewPicture::kSecond));
}

TEST_F(PreviewPlayerTest, AClickDuringAPreviewStopsItAndTheNextTickAfterItsEndStartsTheNewEffect) {
  player_->EffectClicked();
  ASSERT_TRUE(player_->Tick(kCrossfade));
  target_.ClearRecords();
  gui_.PumpUntil([this] { return target_.records().size() >= 3; });
  player_->EffectClicked();
  // The second click stops the running preview, yet Tick will not start the next one until the
  // worker has finished.
  EXPECT_FALSE(player_->Tick(kSlideFromLeft)) << "the stopped preview has not ended yet";
  PumpUntilEnded();
  // Cut short, yet it ends on its whole picture.
  EXPECT_LT(target_.records().size(), 20u);
  EXPECT_EQ(target_.records().back().info.kind, PresentKind::kFinalFrame);
  EXPECT_EQ(shown(), picture(PreviewPicture::kFirst));

  ASSERT_TRUE(player_->Tick(kSlideFromLeft));
  const TTransThread* worker = player_->worker();
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(worker->effect(), kSlideFromLeft);
  PumpUntilEnded();
  EXPECT_EQ(shown(), picture(PreviewPicture::kSecond));
}

TEST_F(PreviewPlayerTest, ANewSizeStopsARunningPreviewAndShowsWhereItWasGoingAtThatSize) {
  player_->EffectClicked();
  ASSERT_TRUE(player_->Tick(kCrossfade));
  gui_.PumpUntil([this] { return MixShown(); });
  target_.picture().SetSize(238, 190);
  player_->SetSize(238, 190);
  EXPECT_FALSE(player_->running());
  // Stopped by the resize, the player shows the picture the preview was heading for, drawn at 238
  // by 190.
  EXPECT_EQ(shown(), DrawPreviewPicture(PreviewPicture::kFirst, 238, 190));
  EXPECT_FALSE(player_->Tick(kCrossfade)) << "the request was taken by the stopped preview";

  // The next preview plays at the new size, with its last frame.
  player_->EffectClicked();
  ASSERT_TRUE(player_->Tick(kCrossfade));
  PumpUntilEnded();
  EXPECT_EQ(shown(), DrawPreviewPicture(PreviewPicture::kSecond, 238, 190));
}

TEST_F(PreviewPlayerTest, DestroyingItStopsARunningPreviewAndWaitsForIt) {
  player_->EffectClicked();
  ASSERT_TRUE(player_->Tick(kCrossfade));
  target_.ClearRecords();
  gui_.PumpUntil([this] { return target_.records().size() >= 2; });
  // Resetting the pointer destroys the player while the worker is mid-effect. After the pending
  // GUI work is pumped, the last present is still an effect frame, so no final frame follows
  // destruction. Fewer than 6 presents show that it stopped early.
  player_.reset();
  gui_.PumpPending();
  ASSERT_FALSE(target_.records().empty());
  EXPECT_EQ(target_.records().back().info.kind, PresentKind::kEffect);
  EXPECT_LT(target_.records().size(), 6u);
}

}  // namespace
}  // namespace lf
