/*
 * Decodes a PNG held in memory, or read whole from a file, into a Bitmap32 through libpng's
 * simplified API. ReadPng bounds the file's size and loads it, and DecodePng checks the picture's
 * size from its header before allocating pixels. Errors from either come out as
 * std::runtime_error, prefixed with the file's name when read from a file.
 */
#include "author/png_read.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "payload/path_text.h"

namespace lf::author {

namespace {
// Larger files are not pictures this command should read whole.
constexpr std::uintmax_t kMaxPngFileBytes = 256u << 20;
}  // namespace

Bitmap32 DecodePng(std::span<const uint8_t> data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Only the header is read here, so width and height are known before any pixel memory is taken.
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    throw std::runtime_error(std::string("not a readable PNG picture: ") + image.message);
  }
  // Checked before any pixel memory is taken.
  if (image.width == 0 || image.height == 0 || image.width > static_cast<uint32_t>(kMaxBitmapSide) ||
      image.height > static_cast<uint32_t>(kMaxBitmapSide) ||
      int64_t{image.width} * image.height > kMaxBitmapPixels) {
    // Freed here because the throw skips png_image_finish_read.
    png_image_free(&image);
    throw std::runtime_error("PNG picture of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels is too large");
  }
  Bitmap32 picture(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  // Set after the header is read, so libpng converts whatever the file stores into BGRA.
  image.format = PNG_FORMAT_BGRA;  // the byte order of Color32
  if (!png_image_finish_read(&image, nullptr, picture.bits(), 0, nullptr)) {
    throw std::runtime_error(std::string("damaged PNG picture: ") + image.message);
  }
  picture.SetAlphaOpaque();
  return picture;
}

Bitmap32 ReadPng(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw std::runtime_error("cannot read " + PathText(file) + ": " + ec.message());
  // Checked before reading: 256u << 20 is 268,435,456 bytes.
  if (size > kMaxPngFileBytes) throw std::runtime_error(PathText(file) + " is too large");
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) throw std::runtime_error("cannot read " + PathText(file));
  try {
    return DecodePng(data);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(PathText(file) + ": " + e.what());
  }
}

}  // namespace lf::author
