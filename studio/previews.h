#pragma once
// The item preview: one item of the project's manifest composed as the
// player shows it on a screen of a chosen size, with the player's own
// composer, without packing the screen saver. Each picture is made ready as
// pack stores it (upright, in sRGB) once and kept by its file's name, size
// and time, decoded pictures by the size they were decoded for, so that an
// edit of a caption, mask or size mode redraws without reading a file.

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "author/pack.h"
#include "codec/picture.h"
#include "gfx/bitmap32.h"
#include "studio/json_doc.h"

namespace lf {
class CaptionTextEngine;
}

namespace lf::studio {

// The largest preview: a side of an 8K screen, and its area.
inline constexpr int32_t kPreviewMaxSide = 7680;
inline constexpr int64_t kPreviewMaxPixels = int64_t{7680} * 4320;

struct PreviewSize {
  int32_t width = 1280;
  int32_t height = 720;
};

// `width` x `height` as a preview's size; throws StudioError(400) beyond
// 1..kPreviewMaxSide a side or kPreviewMaxPixels in all.
PreviewSize CheckedPreviewSize(int64_t width, int64_t height);

// The project's pictures as pack stores them, and decoded, kept within a
// budget of bytes (the least recently used go first). Safe across threads.
class PictureStore {
 public:
  explicit PictureStore(int64_t budget_bytes = int64_t{384} * 1024 * 1024);

  struct Stored {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::string ext;  // the stored kind, which may differ from the file's
  };
  // What pack stores for picture `file` of extension `ext` (the file's own
  // bytes where it needs no change). Throws author::PackError as pack does.
  Stored Get(const std::filesystem::path& file, const std::string& ext);
  // The stored picture decoded with `options`; `as_is` decodes the file's
  // bytes unchanged (masks, which pack stores as they are).
  std::shared_ptr<const Picture> Decoded(const std::filesystem::path& file, const std::string& ext,
                                         const DecodeOptions& options, bool as_is = false);

  int64_t bytes() const;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const void> value;
    int64_t bytes = 0;
  };
  std::shared_ptr<const void> Find(const std::string& key);  // under mutex_
  void Keep(const std::string& key, std::shared_ptr<const void> value, int64_t bytes);  // under mutex_

  int64_t budget_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // the most recently used first
  std::map<std::string, std::list<Entry>::iterator> index_;
  int64_t bytes_ = 0;
};

// The manifest read as pack reads it, files counted from `folder`. Throws
// StudioError(422) with pack's message for a manifest pack would refuse.
PayloadSpec PreviewSpec(const Json& manifest, const std::filesystem::path& folder, const std::string& name);

class ItemComposer {
 public:
  explicit ItemComposer(PictureStore& store);
  ~ItemComposer();

  // Item `index` of `contents` as the player shows it on a screen of `size`, the
  // random choices drawn from `seed` as `lumaframer render --item` draws
  // them. Throws StudioError: 404 for an item beyond the list, 422 for a clip
  // or a picture, background or mask that cannot be shown.
  Bitmap32 Compose(const PayloadSpec& contents, size_t index, PreviewSize size, uint32_t seed = 1);

 private:
  PictureStore& store_;
  // One frame at a time: memory stays bounded whatever pages ask, and the
  // text engine keeps its fonts between frames.
  std::mutex mutex_;
  // The platform's text renderer, kept out of this header: Windows' headers
  // rename its methods by macro where they come first.
  std::unique_ptr<CaptionTextEngine> text_;
};

// A frame as the page receives it: JPEG (quality 90, colours unsampled so
// that captions stay sharp) or PNG.
std::vector<uint8_t> EncodePreview(const Bitmap32& frame, bool png);

}  // namespace lf::studio
