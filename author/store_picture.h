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

// `contents` with every item picture and the background made ready.
PayloadSpec WithStoredPictures(const PayloadSpec& contents, const StoreOptions& options);

}  // namespace lf::author
