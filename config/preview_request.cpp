/*
 * Turns a pending click into one preview start, then flips the alternation of the pictures.
 */
#include "config/preview_request.h"

namespace lf {

bool PreviewRequest::Tick(bool transition_running, int32_t selected,
                          const std::function<void(const PreviewStart&)>& play) {
  if (transition_running || !pending_ || selected == 0) return false;
  // Cleared before `play` runs, so a throwing `play` is not retried on the next tick.
  pending_ = false;
  play(PreviewStart{selected, second_ ? PreviewPicture::kSecond : PreviewPicture::kFirst});
  second_ = !second_;
  return true;
}

}  // namespace lf
