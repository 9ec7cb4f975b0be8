#pragma once
// The pictures a screen saver stores, made ready when packing: a photograph
// turned upright, colours converted to sRGB, a picture larger than the
// screens it is meant for reduced, and formats the player cannot read
// stored as JPEG or PNG. A picture that needs none of this is stored as its
// file is, byte for byte.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "author/reduce.h"
#include "payload/writer.h"

namespace lf::author {

struct StoreOptions {
  // Pictures larger than this on either side are reduced to fit it.
  std::optional<BoxSize> max_size;
};

struct StoredPicture {
  std::vector<uint8_t> bytes;
  std::string ext;  // the stored file's kind, which may differ from the source's
};

// What to store for the picture `file` (of extension `ext`), or nothing when
// the file is stored as it is. A JPEG stays a JPEG and a PNG a PNG; other
// formats that must change become PNG files, or JPEG files when they are
// photographs without transparency. Throws PackError naming the file when it
// cannot be read or is beyond the player's decoder limits.
std::optional<StoredPicture> PictureToStore(const std::filesystem::path& file, const std::string& ext,
                                            const StoreOptions& options);

// What to store for the item picture or background `data` (of extension
// `ext`, which changes with the stored kind), or nothing when it is stored as
// it is. Made for one item at a time, as it is written.
std::optional<ItemData> StoredItem(const ItemData& data, std::string& ext, const StoreOptions& options);

}  // namespace lf::author
