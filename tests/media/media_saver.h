#pragma once
// A screen saver for the media tests: one picture, then the given clips
// among its images (items 1, 2, ...) and the given tracks as its music,
// written out, read back, and set up for RunMedia on a 1024 x 768 screen
// with a temporary folder of its own.

#include <filesystem>
#include <string>
#include <vector>

#include "media/run_media.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"
#include "payload/writer.h"
#include "support/test_files.h"

namespace lf::test {

struct MediaSettings {
  bool shuffle = false;
  bool loop = false;
  bool mute = false;
};

// A music or image record with this extension and contents.
PayloadSpec::Media MediaEntry(const std::string& ext, ItemData data);

class MediaSaver {
 public:
  MediaSaver(const std::vector<PayloadSpec::Media>& tracks, const std::vector<PayloadSpec::Media>& clips,
             MediaSettings settings);

  const RunMediaSetup& setup() const { return setup_; }
  const TempFolder& temp() const { return temp_; }

 private:
  ScratchDir dir_;
  TempFolder temp_;
  Payload payload_;
  RunMediaSetup setup_;
};

}  // namespace lf::test
