#include "media/linux/clip_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "media/linux/sdl_audio.h"
#include "media/media_device.h"

namespace lf {

namespace {

// AVI files, MPEG program streams and plain MPEG video streams.
constexpr const char* kClipFormats = "avi,mpeg,mpegvideo";
// The decoders of what such clips hold: the video formats of AVI files
// (MPEG-4 and its Microsoft forerunners, H.263/H.264, Motion JPEG, Cinepak,
// Video 1, RLE, Indeo, DV, HuffYUV, Windows Media, uncompressed) and of MPEG
// files, and their sound (PCM, ADPCM, GSM, MPEG audio layers 1 to 3, AC-3).
// Nothing else of FFmpeg's many decoders reads a byte of a clip.
constexpr const char* kClipDecoders =
    "mpeg1video,mpeg2video,mpeg4,msmpeg4v1,msmpeg4v2,msmpeg4,h263,h264,mjpeg,cinepak,msvideo1,msrle,rawvideo,"
    "indeo2,indeo3,indeo4,indeo5,dvvideo,huffyuv,wmv1,wmv2,"
    "pcm_u8,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_alaw,pcm_mulaw,pcm_dvd,adpcm_ms,adpcm_ima_wav,gsm_ms,"
    "mp1,mp1float,mp2,mp2float,mp3,mp3float,ac3,ac3_fixed";
// Frames longer than this are shown for this long: a rate such as one frame
// a day says nothing a screen saver can use.
constexpr double kLongestFrameSeconds = 5.0;
constexpr double kShortestFrameSeconds = 0.001;

// A decoder's limits: only the decoders above, and no picture larger than
// a bitmap may be, so that a frame that claims a huge size is refused
// before anything is allocated for it.
AVDictionary* DecoderOptions() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "codec_whitelist", kClipDecoders, 0);
  av_dict_set_int(&options, "max_pixels", kMaxBitmapPixels, 0);
  return options;
}

struct DictionaryFree {
  void operator()(AVDictionary* d) const { av_dict_free(&d); }
};
using Dictionary = std::unique_ptr<AVDictionary, DictionaryFree>;

std::string FfmpegText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

void Check(int result, const char* what) {
  if (result < 0) throw MediaError(std::string(what) + ": " + FfmpegText(result));
}

struct FormatFree {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

}  // namespace

struct ClipDecoder::Impl {
  std::unique_ptr<AVFormatContext, FormatFree> format;
  std::unique_ptr<AVCodecContext, CodecFree> codec;
  std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScaleFree> scale;
  int stream = -1;
  double time_base = 0;
  int64_t start = 0;
  // For pictures without a time stamp: the last time plus one frame.
  double frame_seconds = 0.04;
  double declared_seconds = 0;
  double last_seconds = -1;
  bool flushing = false;

  int sound_stream = -1;
  std::unique_ptr<AVCodecContext, CodecFree> sound_codec;
  std::unique_ptr<SwrContext, ResampleFree> resample;
  std::unique_ptr<AVFrame, FrameFree> sound_frame{av_frame_alloc()};
  std::vector<int16_t> sound_samples;
  SoundFn on_sound;
  double sound_time_base = 0;
  // Where sound without a time stamp goes: right after the last.
  double sound_next = 0;

  // The best sound stream beside the picture, with a decoder and a
  // conversion to SdlAudio's format; a clip without one plays silently.
  void OpenSound() {
    const AVCodec* decoder = nullptr;
    const int found = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, stream, &decoder, 0);
    if (found < 0 || !sound_frame) return;
    std::unique_ptr<AVCodecContext, CodecFree> codec_context(avcodec_alloc_context3(decoder));
    AVDictionary* limits = DecoderOptions();
    const bool opened = codec_context &&
                        avcodec_parameters_to_context(codec_context.get(), format->streams[found]->codecpar) >= 0 &&
                        avcodec_open2(codec_context.get(), decoder, &limits) >= 0;
    av_dict_free(&limits);
    if (!opened) return;
    AVChannelLayout in_layout{};
    if (codec_context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&in_layout, codec_context->ch_layout.nb_channels);
    } else {
      av_channel_layout_copy(&in_layout, &codec_context->ch_layout);
    }
    AVChannelLayout out_layout{};
    av_channel_layout_default(&out_layout, SdlAudio::kChannels);
    SwrContext* swr = nullptr;
    const int made = swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, SdlAudio::kRate, &in_layout,
                                         codec_context->sample_fmt, codec_context->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
    std::unique_ptr<SwrContext, ResampleFree> converter(swr);
    if (made < 0 || swr_init(converter.get()) < 0) return;
    sound_stream = found;
    sound_time_base = av_q2d(format->streams[found]->time_base);
    sound_codec = std::move(codec_context);
    resample = std::move(converter);
  }

  // Decodes one packet of sound (or, with none, what the decoder still
  // holds) and hands it on. Damaged sound is skipped.
  void DecodeSound(const AVPacket* p) {
    if (avcodec_send_packet(sound_codec.get(), p) < 0) return;
    while (avcodec_receive_frame(sound_codec.get(), sound_frame.get()) == 0) {
      const AVFrame& f = *sound_frame;
      const int64_t pts = f.best_effort_timestamp;
      const double seconds = pts != AV_NOPTS_VALUE
                                 ? static_cast<double>(pts) * sound_time_base - static_cast<double>(start) * time_base
                                 : sound_next;
      const int most = swr_get_out_samples(resample.get(), f.nb_samples);
      if (most > 0) {
        sound_samples.resize(static_cast<size_t>(most) * SdlAudio::kChannels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound_samples.data())};
        const int got = swr_convert(resample.get(), out, most, const_cast<const uint8_t**>(f.extended_data),
                                    f.nb_samples);
        if (got > 0) {
          on_sound(sound_samples.data(), got, seconds);
          sound_next = seconds + static_cast<double>(got) / SdlAudio::kRate;
        }
      }
      av_frame_unref(sound_frame.get());
    }
  }

  // Feeds the decoder one packet of the video stream, or the flush at the
  // end; false once the flush has been sent.
  bool Feed() {
    if (flushing) return false;
    for (;;) {
      const int read = av_read_frame(format.get(), packet.get());
      if (read < 0) {
        // The end, or a read error: what was decoded so far is the clip.
        flushing = true;
        avcodec_send_packet(codec.get(), nullptr);
        if (on_sound) DecodeSound(nullptr);
        return true;
      }
      if (on_sound && packet->stream_index == sound_stream) DecodeSound(packet.get());
      const bool ours = packet->stream_index == stream;
      // A damaged packet is skipped; the decoder goes on with the next.
      if (ours) avcodec_send_packet(codec.get(), packet.get());
      av_packet_unref(packet.get());
      if (ours) return true;
    }
  }
};

ClipDecoder::ClipDecoder(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
  if (!impl_->frame || !impl_->packet) throw std::bad_alloc();
  AVFormatContext* format = nullptr;
  // A clip comes from a payload, not from someone we trust: only the clip
  // formats themselves, read from the one local file. Probing alone would
  // also accept playlists and other formats that open further files or
  // addresses.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kClipFormats, 0);
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "codec_whitelist", kClipDecoders, 0);
  const int opened = avformat_open_input(&format, file.c_str(), nullptr, &options);
  av_dict_free(&options);
  Check(opened, "open");
  impl_->format.reset(format);
  {
    // Probing decodes a first frame of every stream: under the same limits.
    std::vector<Dictionary> owned;
    std::vector<AVDictionary*> per_stream;
    for (unsigned i = 0; i < format->nb_streams; ++i) per_stream.push_back(DecoderOptions());
    const int probed = avformat_find_stream_info(format, per_stream.empty() ? nullptr : per_stream.data());
    for (AVDictionary* d : per_stream) owned.emplace_back(d);
    Check(probed, "stream info");
  }
  const AVCodec* decoder = nullptr;
  impl_->stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  Check(impl_->stream, "video stream");
  const AVStream* stream = format->streams[impl_->stream];
  const int32_t w = stream->codecpar->width;
  const int32_t h = stream->codecpar->height;
  if (w <= 0 || h <= 0) throw MediaError("open: the clip has no picture size");
  // The same limits as any picture's, before the decoder allocates a frame.
  if (w > kMaxBitmapSide || h > kMaxBitmapSide || int64_t{w} * h > kMaxBitmapPixels) {
    throw MediaError("open: the clip's pictures are too large");
  }
  impl_->codec.reset(avcodec_alloc_context3(decoder));
  if (!impl_->codec) throw std::bad_alloc();
  Check(avcodec_parameters_to_context(impl_->codec.get(), stream->codecpar), "decoder");
  {
    AVDictionary* limits = DecoderOptions();
    const int decoder_opened = avcodec_open2(impl_->codec.get(), decoder, &limits);
    av_dict_free(&limits);
    Check(decoder_opened, "decoder");
  }
  impl_->time_base = av_q2d(stream->time_base);
  impl_->start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const AVRational rate = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
  if (rate.num > 0 && rate.den > 0) {
    impl_->frame_seconds = std::clamp(av_q2d(av_inv_q(rate)), kShortestFrameSeconds, kLongestFrameSeconds);
  }
  if (format->duration > 0) {
    impl_->declared_seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
  } else if (stream->duration > 0) {
    impl_->declared_seconds = static_cast<double>(stream->duration) * impl_->time_base;
  }
  impl_->OpenSound();
}

bool ClipDecoder::has_sound() const { return impl_->sound_stream >= 0; }

void ClipDecoder::SetSoundSink(SoundFn on_sound) {
  if (has_sound()) impl_->on_sound = std::move(on_sound);
}

ClipDecoder::~ClipDecoder() = default;

int32_t ClipDecoder::width() const { return impl_->format->streams[impl_->stream]->codecpar->width; }
int32_t ClipDecoder::height() const { return impl_->format->streams[impl_->stream]->codecpar->height; }
double ClipDecoder::frame_seconds() const { return impl_->frame_seconds; }
double ClipDecoder::declared_seconds() const { return impl_->declared_seconds; }

bool ClipDecoder::Next(Bitmap32& out, double& seconds) {
  Impl& d = *impl_;
  for (;;) {
    const int got = avcodec_receive_frame(d.codec.get(), d.frame.get());
    if (got == AVERROR(EAGAIN)) {
      if (!d.Feed()) return false;
      continue;
    }
    // The end, or a decoder that gave up: the clip ends here.
    if (got < 0) return false;
    break;
  }
  const AVFrame& f = *d.frame;
  const int64_t pts = f.best_effort_timestamp;
  seconds = pts != AV_NOPTS_VALUE ? static_cast<double>(pts - d.start) * d.time_base
                                  : (d.last_seconds < 0 ? 0.0 : d.last_seconds + d.frame_seconds);
  d.last_seconds = seconds;
  if (!out.empty() && f.width > 0 && f.height > 0) {
    d.scale.reset(sws_getCachedContext(d.scale.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format),
                                       out.width(), out.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                       nullptr));
    if (d.scale) {
      uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.bits()), nullptr, nullptr, nullptr};
      const int strides[4] = {static_cast<int>(out.stride() * 4), 0, 0, 0};
      sws_scale(d.scale.get(), f.data, f.linesize, 0, f.height, planes, strides);
      out.SetAlphaOpaque();
    }
  }
  av_frame_unref(d.frame.get());
  return true;
}

}  // namespace lf
