#pragma once
// The effect preview's requests (PreviewTransPending) and the alternation of
// its pictures (PreviewTransSecond), without timer or engine: a click in the
// effect list asks for a preview, and a timer tick starts it once no
// transition runs and an effect is selected. Previews alternate between the
// two pictures; the first one ends on the first picture.

#include <cstdint>
#include <functional>

#include "config/preview_pictures.h"

namespace lf {

// What a tick asks the engine to play.
struct PreviewStart {
  int32_t effect = 0;  // the selected effect's number
  PreviewPicture picture = PreviewPicture::kFirst;  // the picture it ends on
  friend bool operator==(const PreviewStart&, const PreviewStart&) = default;
};

class PreviewRequest {
 public:
  // A click in the effect list (the caller stops a running preview).
  void Ask() { pending_ = true; }

  // A timer tick: when a request is pending, no transition runs and an
  // effect is selected (`selected` is its number, 0 when there is none),
  // clears the request, calls `play` and, once it has returned, turns to the
  // other picture. True when `play` ran. An exception of `play` passes
  // through, leaving the pictures' turn as it was.
  bool Tick(bool transition_running, int32_t selected, const std::function<void(const PreviewStart&)>& play);

  bool pending() const { return pending_; }
  // The next preview goes to the second picture.
  bool second() const { return second_; }
  // What the frame shows at rest: where the last preview ended, and before
  // the first one the second picture.
  PreviewPicture resting() const { return second_ ? PreviewPicture::kFirst : PreviewPicture::kSecond; }

 private:
  bool pending_ = false;
  bool second_ = false;
};

}  // namespace lf
