/*
 * Builds the wallpaper command's pieces: registry strings for a style from kStyles, the notice
 * bitmap and failure text, and the bitmap file. The bitmap file is extracted from the payload into
 * a temporary file, then either copied or decoded and written again. The target is always written
 * as a .part file that is renamed over it.
 */
#include "media/wallpaper.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

#include "codec/picture.h"
#include "media/bmp_file.h"
#include "payload/extract.h"
#include "slideshow/compose_item.h"

namespace lf {

namespace {

// Styles with values of their own; any other is stretched with its number
// as WallpaperStyle.
struct StyleRow {
  int32_t style;
  const char* tile;
  const char* wallpaper_style;
  bool at_origin;  // the origin as given, else 0, 0
};
// WallpaperValuesFor looks styles up here; a style not listed, 2 included, falls through to the
// stretched default.
constexpr StyleRow kStyles[] = {
    {0, "1", "0", false},  // tiled
    {1, "0", "0", false},  // centred
    {3, "0", "0", true},   // at the given origin
};

// Makes `target` through `write`, which creates the file it is given: an
// existing target is replaced only by a complete file.
void ReplaceFile(const std::filesystem::path& target, const std::function<void(const std::filesystem::path&)>& write) {
  // The partial file sits beside the target, so the rename stays within one folder.
  std::filesystem::path part = target;
  part += ".part";
  try {
    write(part);
    std::filesystem::rename(part, target);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    throw;
  }
}

std::string Lower(std::string text) {
  // Each char goes through unsigned char first, since tolower is undefined for negative values
  // other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

WallpaperValues WallpaperValuesFor(int32_t style, int32_t origin_x, int32_t origin_y) {
  for (const StyleRow& row : kStyles) {
    if (row.style != style) continue;
    return WallpaperValues{row.tile, row.wallpaper_style, row.at_origin ? std::to_string(origin_x) : "0",
                           row.at_origin ? std::to_string(origin_y) : "0"};
  }
  // Example: style 2 gives "0", "2", "0", "0"; style 3 with origin 10, 20 gives "0", "0", "10",
  // "20".
  return WallpaperValues{"0", std::to_string(style), "0", "0"};
}

Bitmap32 WallpaperNotice(TextRenderer& text, std::string_view message) {
  const FontSpec font{"MS Sans Serif", 8, 0};
  const TextExtent extent = text.Measure(font, message);
  // The canvas is exactly the measured text's size, with no margin.
  Bitmap32 notice(extent.width, extent.height);
  notice.Fill(kWhite32);
  text.DrawText(notice, notice.bounds(), font, message, kBlack32);
  return notice;
}

std::string WallpaperFailureText(std::string_view reason) {
  return "The wallpaper could not be set: " + std::string(reason.empty() ? "unknown error" : reason);
}

// Any Stretch setting but 1, including 0 and negatives, gives centred.
int32_t WallpaperStyleFor(int32_t stretch_setting) { return stretch_setting == 1 ? 2 : 1; }

void WriteWallpaperFile(const std::filesystem::path& program, const Payload& payload, size_t index,
                        const TempFolder& temp, const std::filesystem::path& target) {
  const MediaItem& item = payload.images.at(index);
  const std::filesystem::path file = temp.ItemFile("SSWIMG", item.ext);
  const ItemLocation where = payload.ImageLocation(index);
  ExtractItem(program, file, true, where.position, where.stored_size, where.uncompressed_size);
  // From here on, the extracted file is deleted whenever the function leaves, by return or by
  // exception.
  struct Remove {
    const std::filesystem::path& file;
    ~Remove() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } remove_extracted{file};

  if (Lower(file.extension().string()) == ".bmp") {
    ReplaceFile(target, [&](const std::filesystem::path& part) {
      std::filesystem::copy_file(file, part, std::filesystem::copy_options::overwrite_existing);
    });
  } else {
    // Decoding happens before the partial file is created, so a picture that fails to decode
    // leaves the target as it was.
    const Bitmap32 pixels = CachePicture(LoadPicture(file)).pixels;
    ReplaceFile(target, [&](const std::filesystem::path& part) { WriteBmp24File(pixels, part); });
  }
}

}  // namespace lf
