#pragma once
// The video clips among the slideshow's items are played by whoever shows
// the slideshow: the media player in the Win32 run, a stand-in that frames
// them in `lumaframer render`. The slideshow shows the background (or the
// desktop) and hands the clip over; the player reports the clip's end back
// through Slideshow::ClipEnded.

#include <cstdint>

namespace lf {

class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;
  // Makes item `index`'s clip ready to be played (writes it out for the
  // player); throws what makes it fail, and the screen stays as it was.
  virtual void LoadClip(int32_t index) = 0;
  // Starts the clip loaded last, in a panel placed by `size_mode` over the
  // frame now shown; throws when it cannot be played.
  virtual void PlayClip(int32_t index, int32_t size_mode) = 0;
};

}  // namespace lf
