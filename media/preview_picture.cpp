/*
 * Pulls the preview BMP out of the program's payload through a temporary file, and scales a
 * picture to fill a window. The trailer alone decides whether there is a picture at all.
 * StretchPreview paints black first, so an empty picture still gives a full frame.
 */
#include "media/preview_picture.h"

#include "codec/picture.h"
#include "gfx/resample.h"
#include "payload/byte_source.h"
#include "payload/extract.h"
#include "payload/reader.h"

namespace lf {

std::optional<Bitmap32> LoadPreviewPicture(const std::filesystem::path& program, const TempFolder& temp) {
  int64_t file_length = 0;
  std::optional<PayloadHeader> header;
  {
    // The block ends the source's life before ExtractItem reads the program file again.
    FileSource source(program);
    file_length = source.size();
    header = ReadTrailer(source);
  }
  if (!header || header->preview_size <= 0) return std::nullopt;
  const ItemLocation where = PreviewLocationOf(*header, file_length);
  const auto file = temp / "SSIMG.BMP";
  ExtractItem(program, file, false, where.position, where.stored_size, 0);
  Picture picture = LoadPicture(file);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return std::move(picture.bitmap);
}

Bitmap32 StretchPreview(const Bitmap32& picture, int32_t width, int32_t height) {
  Bitmap32 frame(width, height);
  frame.Fill(kBlack32);
  if (!picture.empty()) ResampleLinear(frame, frame.bounds(), picture, picture.bounds());
  frame.SetAlphaOpaque();
  return frame;
}

}  // namespace lf
