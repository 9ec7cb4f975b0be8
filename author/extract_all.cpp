/*
 * Reads the screen saver's payload and makes the target folder. It then writes each item through
 * one lambda, which catches any exception, reports it and counts it as a failure, so the remaining
 * items are still written. Items are numbered per kind under fixed stems.
 */
#include "author/extract_all.h"

#include <cstdio>
#include <stdexcept>

#include "payload/extract.h"
#include "payload/path_text.h"
#include "payload/reader.h"

namespace lf::author {

namespace fs = std::filesystem;

namespace {

std::string Numbered(const char* stem, size_t n, size_t count) {
  // The width follows the item count: 5 images give "image-05" and 150 give "image-005". A number
  // wider than the width is printed in full.
  const int width = count >= 1000 ? 4 : count >= 100 ? 3 : 2;
  char text[32];
  std::snprintf(text, sizeof text, "%s-%0*zu", stem, width, n);
  return text;
}

}  // namespace

ExtractAllResult ExtractAll(const fs::path& saver, const fs::path& folder, std::ostream& out) {
  // The payload is read first, so a damaged payload throws before any folder is created.
  const Payload p = ReadPayloadFile(saver);
  std::error_code ec;
  // The error is ignored; is_directory below decides, and it also accepts a folder that already
  // exists.
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) throw std::runtime_error(PathText(folder) + ": cannot create the folder");

  ExtractAllResult result;
  auto one = [&](const std::string& stem, const std::string& ext, const ItemLocation& loc, bool compressed) {
    try {
      const fs::path target = folder / ItemFileName(stem, ext);
      ExtractItem(saver, target, compressed, loc.position, loc.stored_size, loc.uncompressed_size);
      // Only the uncompressed preview is checked this way: the written file must exist and be
      // exactly stored_size bytes.
      if (!compressed && (!fs::exists(target) || fs::file_size(target) != static_cast<uintmax_t>(loc.stored_size)))
        throw ExtractError("the stored bytes lie outside the file");
      out << "  " << PathText(target.filename()) << "\n";
      result.written.push_back(target);
    } catch (const std::exception& e) {
      out << "  " << stem << ": FAILED: " << e.what() << "\n";
      ++result.failed;
    }
  };

  for (size_t i = 0; i < p.images.size(); ++i)
    one(Numbered("image", i + 1, p.images.size()), p.images[i].ext, p.ImageLocation(i), true);
  static const char* const kMaskExt[] = {".bmp", ".png", ".gif"};
  for (size_t k = 0; k < p.masks.size(); ++k)
    one(Numbered("mask", k + 1, p.masks.size()), kMaskExt[std::min<int>(p.masks[k].mask_format, 2)],
        p.MaskLocation(k), true);
  for (size_t j = 0; j < p.music.size(); ++j)
    one(Numbered("track", j + 1, p.music.size()), p.music[j].ext, p.MusicLocation(j), true);
  if (p.HasBackground()) one("background", p.header.background_ext, p.BackgroundLocation(), true);
  if (p.HasPreview()) one("preview", ".bmp", p.PreviewLocation(), false);
  return result;
}

}  // namespace lf::author
