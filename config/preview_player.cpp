#include "config/preview_player.h"

#include <utility>

namespace lf {

PreviewPlayer::PreviewPlayer(GuiThread& gui, Clock& clock, Random& random, PresentTarget& target)
    : gui_(gui),
      clock_(clock),
      random_(random),
      target_(target),
      engine_(std::make_unique<TransitionEngine>(gui, clock, random)) {}

// reset() lets go of the engine before it stops its worker: a tick taken
// meanwhile finds none.
PreviewPlayer::~PreviewPlayer() { engine_.reset(); }

void PreviewPlayer::Stop() {
  if (!running()) return;
  // An engine's own stop leaves out the last frame for good, so a fresh one
  // plays the next preview.
  engine_.reset();
  engine_ = std::make_unique<TransitionEngine>(gui_, clock_, random_);
}

void PreviewPlayer::SetSize(int32_t width, int32_t height) {
  Stop();
  for (const PreviewPicture which : {PreviewPicture::kFirst, PreviewPicture::kSecond}) {
    pictures_[static_cast<size_t>(which)] = DrawPreviewPicture(which, width, height);
  }
  const Bitmap32& resting = picture(request_.resting());
  target_.Present(resting, PresentInfo{PresentSource::kNew, PresentKind::kImmediate, resting.bounds(),
                                       resting.bounds(), 0});
}

void PreviewPlayer::EffectClicked() {
  if (engine_) engine_->RequestStop();
  request_.Ask();
}

bool PreviewPlayer::Tick(int32_t selected) {
  if (!engine_) return false;
  return request_.Tick(engine_->transition_running(), selected, [this](const PreviewStart& start) {
    engine_->StartTransition(target_, picture(start.picture), start.effect, kFrameDelay, kSteps, false);
  });
}

}  // namespace lf
