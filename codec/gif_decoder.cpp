// GIF through giflib: the first frame, placed on the logical screen. The
// screen outside the frame and the frame's transparent colour stay
// transparent black.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "codec/decoders.h"

namespace lf::codec {
namespace {

constexpr const char* kFormat = "GIF";

// The caller's bytes and the read position that OnRead advances; pos never passes size.
struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// At the end of the data this returns fewer bytes than asked rather than failing, and a negative
// count reads nothing. A short count is left for giflib to handle.
int OnRead(GifFileType* gif, GifByteType* out, int count) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), in->size - in->pos);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

// Lets GifHandle close the file on every exit, including the exceptions thrown by Fail. The close
// error is ignored.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void FailWith(const GifFileType* gif) {
  const char* text = GifErrorString(gif->Error);
  Fail(kFormat, text != nullptr ? text : "damaged file");
}

// Reads an extension; returns the transparent index of a graphic control
// extension, or `transparent` unchanged.
int ReadExtension(GifFileType* gif, int transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) FailWith(gif);
  // In a graphic control extension, block[0] is the length, bit 0 of block[1] flags a transparent
  // colour, and block[4] is its index. A later control block without the flag resets the index to
  // -1.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    transparent = (block[1] & 1) ? block[4] : -1;
  }
  // The remaining sub-blocks are drained so that the next record type is read from the right
  // place.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) FailWith(gif);
  }
  return transparent;
}

void ReadFrame(GifFileType* gif, int transparent, Picture& picture, const CancelToken* cancel) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) FailWith(gif);
  const GifImageDesc& frame = gif->Image;
  // The values are widened to 64 bits so that left + w cannot overflow before the screen check.
  // That check keeps every row write below inside the bitmap sized to the screen.
  const int64_t left = frame.Left, top = frame.Top, w = frame.Width, h = frame.Height;
  if (w <= 0 || h <= 0) Fail(kFormat, "frame without pixels");
  if (left < 0 || top < 0 || left + w > gif->SWidth || top + h > gif->SHeight) {
    Fail(kFormat, "frame outside its logical screen");
  }
  // A frame's local colour map takes precedence over the global one.
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr || map->Colors == nullptr) Fail(kFormat, "no colour map");

  std::vector<GifPixelType> line(static_cast<size_t>(w));
  // Interlaced frames arrive in four passes: every 8th row from 0, every 8th
  // from 4, every 4th from 2, every 2nd from 1.
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  // A frame that is not interlaced is one pass starting at row 0 with step 1. For an interlaced
  // frame 5 rows high, rows arrive in the order 0, 4, 2, 1, 3.
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kStart[pass] : 0;
    const int step = frame.Interlace ? kStep[pass] : 1;
    for (int64_t y = start; y < h; y += step) {
      ThrowIfCancelled(cancel);
      if (DGifGetLine(gif, line.data(), static_cast<int>(w)) == GIF_ERROR) FailWith(gif);
      Color32* row = picture.bitmap.row(static_cast<int32_t>(top + y)) + left;
      for (int64_t x = 0; x < w; ++x) {
        const int index = line[static_cast<size_t>(x)];
        if (index >= map->ColorCount) Fail(kFormat, "colour index outside the colour map");
        // Transparent pixels are skipped, so the bitmap keeps whatever it held at those places.
        if (index == transparent) continue;
        const GifColorType& c = map->Colors[index];
        row[x] = Argb(255, c.Red, c.Green, c.Blue);
      }
    }
  }
  // The result is opaque only when the frame covers the whole screen and has no transparent index.
  const bool covers = w == gif->SWidth && h == gif->SHeight;
  picture.alpha = covers && transparent < 0 ? PictureAlpha::kOpaque : PictureAlpha::kTransparency;
}

}  // namespace

Picture DecodeGif(std::span<const uint8_t> data, const DecodeOptions& options) {
  MemoryInput input{data.data(), data.size(), 0};
  int error = 0;
  GifHandle gif(DGifOpen(&input, OnRead, &error));
  if (!gif) {
    const char* text = GifErrorString(error);
    Fail(kFormat, text != nullptr ? text : "not a GIF file");
  }
  // The screen size is checked before SetSize allocates the bitmap for it.
  CheckPictureSize(kFormat, gif->SWidth, gif->SHeight, options.limits);

  Picture picture;
  picture.format = PictureFormat::kGif;
  picture.width = gif->SWidth;
  picture.height = gif->SHeight;
  picture.bitmap.SetSize(picture.width, picture.height);
  // Set by a graphic control extension that precedes the frame. Decoding returns at the first
  // image descriptor, so later records are never read.
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) FailWith(gif.get());
    switch (type) {
      case EXTENSION_RECORD_TYPE:
        transparent = ReadExtension(gif.get(), transparent);
        break;
      case IMAGE_DESC_RECORD_TYPE:
        ReadFrame(gif.get(), transparent, picture, options.cancel);
        return picture;
      case TERMINATE_RECORD_TYPE:
        // Reaching the trailer before any image descriptor means the file holds no frame.
        Fail(kFormat, "no image in the file");
      default:
        Fail(kFormat, "damaged file");
    }
  }
}

}  // namespace lf::codec
