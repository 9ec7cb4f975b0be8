/*
 * Encodes a Bitmap32 as PNG in memory through libpng's simplified API, and WritePng stores that as
 * a file. Pixels are first copied into a packed buffer of 3 or 4 bytes each, blue first, which
 * libpng then compresses; the encoded size is asked for with one call and the bytes written with a
 * second.
 */
#include "author/png_write.h"

#include <png.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "payload/path_text.h"

namespace lf::author {

std::vector<uint8_t> EncodePng(const Bitmap32& picture, bool with_alpha) {
  if (picture.empty()) throw std::runtime_error("cannot write an empty picture");
  const auto width = static_cast<size_t>(picture.width());
  const size_t channels = with_alpha ? 4 : 3;
  // Rows are packed with no padding, which matches the row stride of 0 passed to libpng: a width
  // of 3 without alpha gives 9 bytes a row.
  std::vector<uint8_t> bgr(width * channels * static_cast<size_t>(picture.height()));
  for (int32_t y = 0; y < picture.height(); ++y) {
    const Color32* in = picture.row(y);
    uint8_t* out = bgr.data() + static_cast<size_t>(y) * width * channels;
    for (size_t x = 0; x < width; ++x, out += channels) {
      out[0] = static_cast<uint8_t>(BlueOf(in[x]));
      out[1] = static_cast<uint8_t>(GreenOf(in[x]));
      out[2] = static_cast<uint8_t>(RedOf(in[x]));
      if (with_alpha) out[3] = static_cast<uint8_t>(AlphaOf(in[x]));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = with_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  // With a null buffer this call only sets `size` to the bytes the encoding needs.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bgr.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  std::vector<uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, bgr.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  // The second call sets `size` to the bytes actually written, and the vector is cut to that.
  encoded.resize(size);
  return encoded;
}

void WritePng(const std::filesystem::path& file, const Bitmap32& picture) {
  const std::vector<uint8_t> encoded = EncodePng(picture);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
  out.close();
  // Closed before the check so that a failure while flushing the last bytes is caught too.
  if (!out) throw std::runtime_error("cannot write " + PathText(file));
}

}  // namespace lf::author
