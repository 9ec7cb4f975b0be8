#pragma once
// A clip's pictures, decoded with FFmpeg and scaled to 32-bit frames, and
// its sound converted for the sound device. Used by one thread at a time
// (the clip's worker). Only the clip formats' own decoders are used, and no
// frame larger than a bitmap may be is decoded.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "gfx/bitmap32.h"

namespace lf {

class ClipDecoder {
 public:
  // Opens the file's first video stream; throws MediaError with FFmpeg's
  // message when it cannot.
  explicit ClipDecoder(const std::filesystem::path& file);
  ~ClipDecoder();
  ClipDecoder(const ClipDecoder&) = delete;
  ClipDecoder& operator=(const ClipDecoder&) = delete;

  int32_t width() const;
  int32_t height() const;
  // How long one picture shows, from the stream's frame rate, kept within
  // a millisecond and five seconds.
  double frame_seconds() const;
  // How long the file says the clip lasts; 0 when it does not say.
  double declared_seconds() const;

  // The clip's sound, in SdlAudio's format, as it is read: interleaved
  // samples, how many frames of them, and their time in seconds from the
  // clip's start (on the pictures' clock). Set before the first Next;
  // without it, or without a sound stream FFmpeg can decode, the sound is
  // skipped.
  using SoundFn = std::function<void(const int16_t* samples, int frames, double seconds)>;
  bool has_sound() const;
  void SetSoundSink(SoundFn on_sound);

  // The next picture, scaled to fill `out` (its size is kept; an empty
  // `out` is left empty), with its time in seconds from the clip's start.
  // False at the end of the clip; damaged data ends the clip early rather
  // than failing it.
  bool Next(Bitmap32& out, double& seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lf
