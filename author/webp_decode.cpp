// WebP pictures through libwebp; an animation's first frame through its
// demuxer, composed on the animation's canvas.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "author/modern_formats.h"
#include "codec/decoders.h"

namespace lf::author {

namespace {

struct DemuxDelete {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDelete {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Empty when the demuxer cannot parse the file or its format flags announce no ICC profile.
// Otherwise the result is a copy of the first ICCP chunk's bytes.
std::vector<uint8_t> IccOf(const WebPData& data) {
  const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
  std::vector<uint8_t> icc;
  if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return icc;
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
    icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return icc;
}

// The animation decoder composes each frame onto a canvas of the animation's size in BGRA, so the
// first frame comes back already placed on that canvas.
Bitmap32 FirstFrame(const WebPData& data, const char* format, const DecodeLimits& limits) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) codec::Fail(format, "libwebp version mismatch");
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, AnimDelete> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) codec::Fail(format, "damaged animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) codec::Fail(format, "damaged animation");
  // The canvas size is checked before any frame is decoded, since the returned bitmap takes that
  // size.
  codec::CheckPictureSize(format, info.canvas_width, info.canvas_height, limits);
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) codec::Fail(format, "damaged first frame");
  Bitmap32 frame(static_cast<int32_t>(info.canvas_width), static_cast<int32_t>(info.canvas_height));
  // The canvas memory belongs to the decoder and goes away with it at return, so it is copied out
  // here. The copy assumes rows of exactly width × 4 bytes.
  std::memcpy(frame.bits(), canvas, static_cast<size_t>(frame.width()) * static_cast<size_t>(frame.height()) * 4);
  return frame;
}

}  // namespace

// Dimensions are checked against the limits before any pixel memory is allocated. Still pictures
// decode straight into the bitmap, and animations go through FirstFrame.
ModernPicture DecodeWebp(std::span<const uint8_t> file, const char* format, const DecodeLimits& limits) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK)
    codec::Fail(format, "damaged, or not a WebP file");
  codec::CheckPictureSize(format, features.width, features.height, limits);
  const WebPData data{file.data(), file.size()};
  ModernPicture picture;
  if (features.has_animation) {
    picture.bitmap = FirstFrame(data, format, limits);
  } else {
    picture.bitmap.SetSize(features.width, features.height);
    const size_t stride = static_cast<size_t>(features.width) * 4;
    // The buffer size and stride given to libwebp match the bitmap just sized, rows of width × 4
    // bytes, so it cannot write beyond it.
    if (WebPDecodeBGRAInto(file.data(), file.size(), reinterpret_cast<uint8_t*>(picture.bitmap.bits()),
                           stride * static_cast<size_t>(features.height), static_cast<int>(stride)) == nullptr)
      codec::Fail(format, "damaged picture data");
  }
  // The ICC profile is read from the container in both paths, after the pixels.
  picture.icc = IccOf(data);
  return picture;
}

}  // namespace lf::author
