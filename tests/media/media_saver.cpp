/*
 * Fills a one-item plain spec with the settings' header flags, appends the tracks to its music and
 * the clips to its images, writes the saver out and reads its payload back.
 */
#include "media/media_saver.h"

#include <utility>

#include "slideshow/show_fixture.h"

namespace lf::test {

PayloadSpec::Media MediaEntry(const std::string& ext, ItemData data) {
  PayloadSpec::Media m;
  m.record.ext = ext;
  m.data = std::move(data);
  return m;
}

MediaSaver::MediaSaver(const std::vector<PayloadSpec::Media>& tracks, const std::vector<PayloadSpec::Media>& clips,
                       MediaSettings settings)
    : temp_(dir_.path()) {
  PayloadSpec spec = PlainSpec({TestItem{}});
  spec.header.shuffle_melody = settings.shuffle;
  spec.header.loop = settings.loop;
  spec.header.mute = settings.mute;
  spec.music.insert(spec.music.end(), tracks.begin(), tracks.end());
  spec.images.insert(spec.images.end(), clips.begin(), clips.end());
  setup_.program = WritePlainSaver(dir_.path(), spec);
  payload_ = ReadPayloadFile(setup_.program);
  // setup_ points at this object's own payload_ and temp_, so it is valid only while the saver
  // lives.
  setup_.payload = &payload_;
  setup_.temp = &temp_;
  setup_.screen_width = 1024;
  setup_.screen_height = 768;
}

}  // namespace lf::test
