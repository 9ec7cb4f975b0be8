#pragma once
// Small tracks made in memory for the track length tests: their headers as
// an encoder writes them and silence (or nothing) for the sound.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lf::test {

using TrackBytes = std::vector<uint8_t>;

inline void PutTag(TrackBytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
inline void PutLe(TrackBytes& b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutBe(TrackBytes& b, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A RIFF chunk, padded to an even size.
inline void RiffChunk(TrackBytes& b, const char* tag, const TrackBytes& body) {
  PutTag(b, tag);
  PutLe(b, body.size(), 4);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// A PCM WAV of `seconds` of silence: 8-bit mono at `rate`, with a LIST
// chunk before the sound as editors write one.
inline TrackBytes Wav(double seconds, uint32_t rate = 8000) {
  TrackBytes fmt;
  PutLe(fmt, 1, 2);
  PutLe(fmt, 1, 2);
  PutLe(fmt, rate, 4);
  PutLe(fmt, rate, 4);
  PutLe(fmt, 1, 2);
  PutLe(fmt, 8, 2);
  TrackBytes body;
  PutTag(body, "WAVE");
  RiffChunk(body, "fmt ", fmt);
  RiffChunk(body, "LIST", TrackBytes{'I', 'N', 'F', 'O', 'x'});
  RiffChunk(body, "data", TrackBytes(static_cast<size_t>(std::llround(seconds * rate)), 0x80));
  TrackBytes out;
  RiffChunk(out, "RIFF", body);
  return out;
}

// An AIFF of `frames` frames at `rate`, the rate as an 80-bit number.
inline TrackBytes Aiff(uint32_t frames, uint32_t rate) {
  TrackBytes comm;
  PutBe(comm, 2, 2);
  PutBe(comm, frames, 4);
  PutBe(comm, 16, 2);
  int exponent = 0;
  const double m = std::frexp(static_cast<double>(rate), &exponent);  // rate = m * 2^exponent
  PutBe(comm, static_cast<uint64_t>(16383 + exponent - 1), 2);
  PutBe(comm, static_cast<uint64_t>(std::ldexp(m, 64)), 8);
  TrackBytes b;
  PutTag(b, "FORM");
  PutBe(b, 4 + 8 + comm.size(), 4);
  PutTag(b, "AIFF");
  PutTag(b, "COMM");
  PutBe(b, comm.size(), 4);
  b.insert(b.end(), comm.begin(), comm.end());
  return b;
}

// An MPEG-1 layer III stream at 128 kbit/s and 44.1 kHz, stereo: `frames`
// frames of 417 bytes (no padding), after an ID3v2 tag of `id3_bytes`.
// `xing_frames` > 0 puts a Xing header with that count in the first frame.
inline TrackBytes Mp3(int frames, uint32_t id3_bytes = 0, uint32_t xing_frames = 0) {
  TrackBytes b;
  if (id3_bytes > 0) {
    b.insert(b.end(), {'I', 'D', '3', 3, 0, 0});
    for (int shift : {21, 14, 7, 0}) b.push_back(static_cast<uint8_t>((id3_bytes >> shift) & 0x7F));
    b.resize(b.size() + id3_bytes, 0);
  }
  for (int i = 0; i < frames; ++i) {
    const size_t at = b.size();
    b.insert(b.end(), {0xFF, 0xFB, 0x90, 0x00});
    b.resize(at + 417, 0);
    if (i == 0 && xing_frames > 0) {
      TrackBytes x;
      PutTag(x, "Xing");
      PutBe(x, 1, 4);
      PutBe(x, xing_frames, 4);
      std::memcpy(b.data() + at + 4 + 32, x.data(), x.size());
    }
  }
  return b;
}

// A variable-length MIDI number.
inline void PutVlq(TrackBytes& b, uint32_t v) {
  uint8_t parts[5];
  int n = 0;
  do {
    parts[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v > 0);
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(parts[i] | (i > 0 ? 0x80 : 0)));
}

// A MIDI file of the given tracks' events (each a list of bytes after the
// MTrk header), format 1, `division` ticks per quarter note.
inline TrackBytes Midi(const std::vector<TrackBytes>& tracks, uint16_t division = 96, uint16_t format = 1) {
  TrackBytes b;
  PutTag(b, "MThd");
  PutBe(b, 6, 4);
  PutBe(b, format, 2);
  PutBe(b, tracks.size(), 2);
  PutBe(b, division, 2);
  for (const auto& t : tracks) {
    PutTag(b, "MTrk");
    PutBe(b, t.size(), 4);
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

}  // namespace lf::test
