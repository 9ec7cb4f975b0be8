/*
 * Serves the item preview: it checks a preview's size, reads the manifest as pack reads it, and
 * composes one item with the player's composer into a JPEG or PNG. PictureStore keeps shared
 * values in one least-recently-used list under one mutex. Each key starts with its value's kind,
 * so the key tells whether the value is a Stored or a Picture. Decoded builds on Get, and Get
 * builds on the file's bytes; each looks up under the lock, does the slow work outside it, then
 * keeps the result. ItemComposer hands the store to the composer through callbacks and composes
 * one frame at a time.
 */
#include "studio/previews.h"

#include <exception>
#include <fstream>

#include "author/png_write.h"
#include "author/turbojpeg_io.h"
#include "payload/path_text.h"
#include "slideshow/caption_text.h"
#include "slideshow/compose_item.h"
#include "slideshow/mask_load.h"
#include "studio/project.h"

namespace lf::studio {

namespace fs = std::filesystem;

namespace {

constexpr int kJpegQuality = 90;

// The file's name, size and time: a changed file is a new key.
std::string FileKey(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) throw author::PackError(PathText(file) + ": no such file");
  const auto time = fs::last_write_time(file, ec).time_since_epoch().count();
  // Path, byte size and write-time tick count are joined by newlines, so once the file is
  // rewritten, entries made from its old contents are no longer found.
  return PathText(file) + '\n' + std::to_string(size) + '\n' + std::to_string(static_cast<int64_t>(time));
}

std::vector<uint8_t> ReadWhole(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  // The buffer is sized by file_size before reading, and exactly that many bytes must arrive; a
  // file that cannot be opened, sized or fully read throws PackError.
  if (ec || !in) throw author::PackError(PathText(file) + ": cannot read the file");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    throw author::PackError(PathText(file) + ": cannot read the file");
  return bytes;
}

// A decoded picture counts four bytes a pixel plus 256: 1920 x 1080 counts 8,294,656 bytes, so the
// default 384 MiB budget holds about 48 of them.
int64_t PictureBytes(const Picture& p) { return int64_t{p.bitmap.width()} * p.bitmap.height() * 4 + 256; }

}  // namespace

PreviewSize CheckedPreviewSize(int64_t width, int64_t height) {
  // The product is reached only when both sides are in range, so it stays small in int64_t. For
  // example, 7680 x 7680 passes the side test, but its 58,982,400 pixels exceed 33,177,600.
  if (width < 1 || height < 1 || width > kPreviewMaxSide || height > kPreviewMaxSide ||
      width * height > kPreviewMaxPixels)
    throw StudioError(400, "\"width\" and \"height\" must be whole numbers from 1 to " +
                               std::to_string(kPreviewMaxSide) + ", at most an 8K screen in all.");
  return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

PictureStore::PictureStore(int64_t budget_bytes) : budget_(budget_bytes) {}

int64_t PictureStore::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::shared_ptr<const void> PictureStore::Find(const std::string& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // Caller holds mutex_. Splicing a hit to the front marks it most recently used without copying
  // the entry or moving the iterator kept in index_.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->value;
}

void PictureStore::Keep(const std::string& key, std::shared_ptr<const void> value, int64_t bytes) {
  // A key already kept keeps its first value, so two requests that made the same picture at once
  // store it once. A value larger than the whole budget is used by its caller but never kept.
  if (index_.count(key) > 0 || bytes > budget_) return;
  entries_.push_front({key, std::move(value), bytes});
  index_[key] = entries_.begin();
  bytes_ += bytes;
  // Evicts from the back, the least recently used, until within budget; the new entry sits at the
  // front and fits alone, so it survives.
  while (bytes_ > budget_ && !entries_.empty()) {
    bytes_ -= entries_.back().bytes;
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

PictureStore::Stored PictureStore::Get(const fs::path& file, const std::string& ext) {
  // The "stored" prefix keeps these keys apart from decoded ones, which matters because Find's
  // untyped pointer is cast back by the kind the key names.
  const std::string key = "stored\n" + ext + '\n' + FileKey(file);
  {
    std::lock_guard lock(mutex_);
    if (auto found = Find(key)) return *std::static_pointer_cast<const Stored>(found);
  }
  // Made outside the lock: a large photograph takes a while, and other
  // requests may use what is kept meanwhile.
  Stored stored;
  if (auto ready = author::PictureToStore(file, ext, {})) {
    stored.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(ready->bytes));
    stored.ext = std::move(ready->ext);
  } else {
    stored.bytes = std::make_shared<const std::vector<uint8_t>>(ReadWhole(file));
    stored.ext = ext;
  }
  std::lock_guard lock(mutex_);
  // The Stored returned shares its byte buffer with the kept copy.
  Keep(key, std::make_shared<const Stored>(stored), static_cast<int64_t>(stored.bytes->size()) + 256);
  return stored;
}

std::shared_ptr<const Picture> PictureStore::Decoded(const fs::path& file, const std::string& ext,
                                                     const DecodeOptions& options, bool as_is) {
  // The target size is part of the key, so one file decoded for 1280 x 720 and for 3840 x 2160 is
  // kept twice.
  const std::string key = std::string(as_is ? "as is\n" : "decoded\n") + ext + '\n' +
                          std::to_string(options.target_width) + 'x' + std::to_string(options.target_height) + '\n' +
                          FileKey(file);
  {
    std::lock_guard lock(mutex_);
    if (auto found = Find(key)) return std::static_pointer_cast<const Picture>(found);
  }
  std::shared_ptr<const Picture> picture;
  if (as_is) {
    picture = std::make_shared<const Picture>(DecodePicture(ReadWhole(file), ext, options));
  } else {
    // Get locks mutex_ itself, which is why the lookup above released it; a decode for a new size
    // reuses the stored bytes.
    const Stored stored = Get(file, ext);
    picture = std::make_shared<const Picture>(DecodePicture(*stored.bytes, stored.ext, options));
  }
  std::lock_guard lock(mutex_);
  Keep(key, picture, PictureBytes(*picture));
  return picture;
}

PayloadSpec PreviewSpec(const Json& manifest, const fs::path& folder, const std::string& name) {
  try {
    // The document goes through its JSON text so that pack's own manifest reader decides, and its
    // refusal becomes a 422.
    return author::SpecFromManifestText(WriteJson(manifest, true), folder, name, {});
  } catch (const author::PackError& e) {
    throw StudioError(422, e.what());
  }
}

ItemComposer::ItemComposer(PictureStore& store) : store_(store), text_(std::make_unique<RendererCaptionText>()) {}

ItemComposer::~ItemComposer() = default;

Bitmap32 ItemComposer::Compose(const PayloadSpec& contents, size_t index, PreviewSize size, uint32_t seed) {
  // Items are counted from 1 in messages: index 0 is "item 1".
  const std::string name = "item " + std::to_string(index + 1);
  if (index >= contents.images.size())
    throw StudioError(404, name + " does not exist: the show has " + std::to_string(contents.images.size()) + " items.");
  const PayloadSpec::Media& media = contents.images[index];
  const MediaItem& item = media.record;
  if (IsVideoExtension(item.ext)) throw StudioError(422, name + " is a video clip: the show plays it in its panel.");

  ItemFramePictures pictures;
  if (contents.background) {
    // The callbacks refer to contents, media and item, which outlive the ComposeItemFrame call
    // below.
    pictures.background = [&](const DecodeOptions& decode) {
      return *store_.Decoded(contents.background->file, contents.header.background_ext, decode);
    };
  }
  pictures.picture = [&](const DecodeOptions& decode) {
    return CachePicture(*store_.Decoded(media.data.file, item.ext, decode));
  };
  pictures.mask = [&]() -> Bitmap32 {
    const auto at = static_cast<size_t>(item.mask_index);
    // A mask index past the list gives an empty bitmap, as a mask that fails to decode does.
    if (at >= contents.masks.size()) return {};
    const uint8_t format = contents.masks[at].record.mask_format;
    try {
      // As the player reads it: by the extension of its format.
      const std::string ext = fs::path(MaskFileName(format)).extension().string();
      // Decoded as is, with default options, because masks are not prepared as pictures.
      return MaskFromPicture(*store_.Decoded(contents.masks[at].data.file, ext, {}, true), format);
    } catch (const std::exception&) {
      return {};  // hides the picture, as in the player
    }
  };
  ComposeOptions options;
  options.width = size.width;
  options.height = size.height;
  // Only composing is serialized, and each frame gets a fresh Random from seed, so no draw carries
  // over from an earlier preview.
  std::lock_guard lock(mutex_);
  Random random(seed);
  try {
    return ComposeItemFrame(contents.header, item, name, pictures, options, *text_, random);
  } catch (const ComposeError& e) {
    throw StudioError(422, e.what());
  }
}

std::vector<uint8_t> EncodePreview(const Bitmap32& frame, bool png) {
  if (png) return author::EncodePng(frame, false);
  return author::EncodeJpeg(frame, TJSAMP_444, kJpegQuality);
}

}  // namespace lf::studio
