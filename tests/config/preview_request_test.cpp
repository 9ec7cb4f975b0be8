/*
 * Tests PreviewRequest on its own, with a bool standing in for a running preview. Ask marks a
 * preview as wanted. Tick starts one through the callback only when a request is pending, nothing
 * is running and an effect is selected. Each start alternates the picture the preview ends on, and
 * resting() tells which picture the frame shows.
 */
#include "config/preview_request.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace lf {
namespace {

// The request against a stand-in engine: a preview runs from its start
// until Finish.
class PreviewRequestTest : public testing::Test {
 protected:
  bool Tick(int32_t selected) {
    // The callback sets running_ as a started preview would, so later ticks see it running until
    // Finish.
    return request_.Tick(running_, selected, [this](const PreviewStart& start) {
      running_ = true;
      started_.push_back(start);
    });
  }
  void Finish() { running_ = false; }

  PreviewRequest request_;
  bool running_ = false;
  std::vector<PreviewStart> started_;
};

TEST_F(PreviewRequestTest, QuickClicksGiveOnePreviewAndAClickDuringItTheNextOnceItHasEnded) {
  EXPECT_FALSE(Tick(5)) << "nothing was asked for";
  request_.Ask();
  request_.Ask();
  request_.Ask();
  // The three Asks collapse into one start, and that start uses up the request.
  EXPECT_TRUE(Tick(5));
  EXPECT_FALSE(Tick(5));
  EXPECT_FALSE(request_.pending());
  // Two clicks while it runs: the caller stops it, the ticks wait for its end.
  request_.Ask();
  request_.Ask();
  EXPECT_FALSE(Tick(7));
  EXPECT_FALSE(Tick(7));
  Finish();
  EXPECT_TRUE(Tick(7));
  Finish();
  EXPECT_FALSE(Tick(7));
  const std::vector<PreviewStart> expected{{5, PreviewPicture::kFirst}, {7, PreviewPicture::kSecond}};
  EXPECT_EQ(started_, expected);
}

TEST_F(PreviewRequestTest, WithNothingSelectedTheRequestStaysPending) {
  request_.Ask();
  // Effect 0 means nothing is selected, so the tick starts nothing. The request is kept until a
  // tick with 116 selected starts it.
  EXPECT_FALSE(Tick(0));
  EXPECT_FALSE(Tick(0));
  EXPECT_TRUE(request_.pending());
  EXPECT_TRUE(Tick(116));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].effect, 116);
}

TEST_F(PreviewRequestTest, PreviewsAlternateAndTheFrameRestsWhereTheLastEnded) {
  // From the second picture at rest, previews end on the first, second, first and second in turn.
  EXPECT_EQ(request_.resting(), PreviewPicture::kSecond);
  const PreviewPicture ends[] = {PreviewPicture::kFirst, PreviewPicture::kSecond, PreviewPicture::kFirst,
                                 PreviewPicture::kSecond};
  for (const PreviewPicture end : ends) {
    request_.Ask();
    ASSERT_TRUE(Tick(1));
    Finish();
    EXPECT_EQ(started_.back().picture, end);
    EXPECT_EQ(request_.resting(), end);
  }
}

TEST_F(PreviewRequestTest, AStartThatFailsKeepsThePicturesTurn) {
  request_.Ask();
  // The callback throws, and the exception reaches the caller. The request is still used up, but
  // the picture's turn and the resting picture stay as before, so the next start again ends on the
  // first picture.
  EXPECT_THROW(request_.Tick(false, 3, [](const PreviewStart&) { throw std::runtime_error("no thread"); }),
               std::runtime_error);
  EXPECT_FALSE(request_.pending());
  EXPECT_FALSE(request_.second());
  EXPECT_EQ(request_.resting(), PreviewPicture::kSecond);
  request_.Ask();
  EXPECT_TRUE(Tick(3));
  EXPECT_EQ(started_.back().picture, PreviewPicture::kFirst);
}

}  // namespace
}  // namespace lf
