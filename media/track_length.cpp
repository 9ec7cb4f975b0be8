#include "media/track_length.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "payload/byte_source.h"

namespace lf {

namespace {

// Chunk walks stop after this many chunks: a file of empty chunks cannot
// keep them going for long.
constexpr int kMaxChunks = 100000;
// A MIDI file is read whole; larger ones are not songs.
constexpr int64_t kMaxMidiBytes = 16 * 1024 * 1024;
// Where the first MP3 frame is looked for after the tags.
constexpr int64_t kMp3SyncWindow = 256 * 1024;

using Bytes = std::vector<uint8_t>;

// The bytes at [at, at + count), or fewer where the source ends.
Bytes ReadSome(ByteSource& source, int64_t at, int64_t count) {
  if (at < 0 || at >= source.size() || count <= 0) return {};
  Bytes out(static_cast<size_t>(std::min(count, source.size() - at)));
  source.ReadAt(at, out);
  return out;
}

bool Tag(const uint8_t* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }
uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

std::optional<uint64_t> Ms(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9) return std::nullopt;
  return static_cast<uint64_t>(std::llround(seconds * 1000.0));
}

// RIFF WAVE: "fmt " gives the rate and block size, "data" the sound's bytes
// (cut to what the file holds: a recorder that stopped early leaves a size
// larger than the file). Compressed sound counts its samples in "fact".
std::optional<uint64_t> WavLength(ByteSource& source) {
  const Bytes head = ReadSome(source, 0, 12);
  if (head.size() < 12 || !Tag(head.data(), "RIFF") || !Tag(head.data() + 8, "WAVE")) return std::nullopt;
  uint32_t format = 0, rate = 0, byte_rate = 0, block = 0;
  bool have_fmt = false;
  std::optional<uint64_t> data_bytes, fact_samples;
  int64_t at = 12;
  for (int n = 0; n < kMaxChunks && at + 8 <= source.size(); ++n) {
    const Bytes chunk = ReadSome(source, at, 8);
    const int64_t size = Le32(chunk.data() + 4);
    const int64_t body = at + 8;
    if (Tag(chunk.data(), "fmt ")) {
      const Bytes fmt = ReadSome(source, body, std::min<int64_t>(size, 16));
      if (fmt.size() < 16) return std::nullopt;
      format = Le16(fmt.data());
      rate = Le32(fmt.data() + 4);
      byte_rate = Le32(fmt.data() + 8);
      block = Le16(fmt.data() + 12);
      have_fmt = true;
    } else if (Tag(chunk.data(), "fact") && size >= 4) {
      const Bytes fact = ReadSome(source, body, 4);
      if (fact.size() == 4) fact_samples = Le32(fact.data());
    } else if (Tag(chunk.data(), "data")) {
      data_bytes = static_cast<uint64_t>(std::min(size, source.size() - body));
      break;  // what follows the sound does not change its length
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!have_fmt || !data_bytes) return std::nullopt;
  // PCM (1), IEEE float (3) and the extensible form (0xFFFE) play whole
  // blocks at the sample rate, whatever the stored byte rate says.
  const bool plain = format == 1 || format == 3 || format == 0xFFFE;
  if (plain && rate > 0 && block > 0) return Ms(static_cast<double>(*data_bytes / block) / rate);
  if (fact_samples && rate > 0) return Ms(static_cast<double>(*fact_samples) / rate);
  if (byte_rate > 0) return Ms(static_cast<double>(*data_bytes) / byte_rate);
  return std::nullopt;
}

// An 80-bit IEEE extended number (AIFF's sample rate), big-endian.
double Extended80(const uint8_t* p) {
  const int exponent = static_cast<int>(Be16(p) & 0x7FFF);
  const uint64_t mantissa = (uint64_t{Be32(p + 2)} << 32) | Be32(p + 6);
  const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (p[0] & 0x80) ? -value : value;
}

// FORM AIFF or AIFC: "COMM" gives the frame count and the rate.
std::optional<uint64_t> AiffLength(ByteSource& source) {
  const Bytes head = ReadSome(source, 0, 12);
  if (head.size() < 12 || !Tag(head.data(), "FORM")) return std::nullopt;
  if (!Tag(head.data() + 8, "AIFF") && !Tag(head.data() + 8, "AIFC")) return std::nullopt;
  int64_t at = 12;
  for (int n = 0; n < kMaxChunks && at + 8 <= source.size(); ++n) {
    const Bytes chunk = ReadSome(source, at, 8);
    const int64_t size = Be32(chunk.data() + 4);
    if (Tag(chunk.data(), "COMM")) {
      const Bytes comm = ReadSome(source, at + 8, 18);
      if (comm.size() < 18) return std::nullopt;
      const uint32_t frames = Be32(comm.data() + 2);
      const double rate = Extended80(comm.data() + 8);
      if (!(rate >= 1.0 && rate <= 10e6)) return std::nullopt;
      return Ms(frames / rate);
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// ---- MP3 ----

struct Mp3Frame {
  int version = 0;  // 1, 2, or 25 for MPEG 2.5
  int layer = 0;    // 1..3
  uint32_t bitrate = 0;  // bits per second
  uint32_t rate = 0;     // samples per second
  uint32_t samples = 0;  // per frame
  uint32_t bytes = 0;    // the frame's length
  bool mono = false;
};

constexpr std::array<std::array<uint16_t, 15>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 and 2.5, layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 and 2.5, layers II and III
}};
constexpr std::array<uint32_t, 3> kRates = {44100, 48000, 32000};

// The frame whose header starts at `p`; nothing for a header no encoder
// writes (reserved fields, free format).
std::optional<Mp3Frame> Mp3Header(const uint8_t* p) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version_bits = (p[1] >> 3) & 3, layer_bits = (p[1] >> 1) & 3;
  const int bitrate_index = p[2] >> 4, rate_index = (p[2] >> 2) & 3;
  if (version_bits == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
    return std::nullopt;
  Mp3Frame f;
  f.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
  f.layer = 4 - layer_bits;
  const size_t row = f.version == 1 ? static_cast<size_t>(f.layer - 1) : (f.layer == 1 ? 3 : 4);
  f.bitrate = uint32_t{kBitrates[row][static_cast<size_t>(bitrate_index)]} * 1000;
  f.rate = kRates[static_cast<size_t>(rate_index)] >> (f.version == 1 ? 0 : f.version == 2 ? 1 : 2);
  const uint32_t padding = (p[2] >> 1) & 1;
  f.mono = (p[3] >> 6) == 3;
  if (f.layer == 1) {
    f.samples = 384;
    f.bytes = (12 * f.bitrate / f.rate + padding) * 4;
  } else {
    f.samples = (f.layer == 3 && f.version != 1) ? 576 : 1152;
    f.bytes = f.samples / 8 * f.bitrate / f.rate + padding;
  }
  return f;
}

// Where the ID3v2 tags in front of the sound end (several may follow each
// other).
int64_t SkipId3v2(ByteSource& source) {
  int64_t at = 0;
  for (int n = 0; n < 16; ++n) {
    const Bytes h = ReadSome(source, at, 10);
    if (h.size() < 10 || std::memcmp(h.data(), "ID3", 3) != 0) break;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;  // not a synchsafe size
    const int64_t size = (int64_t{h[6]} << 21) | (int64_t{h[7]} << 14) | (int64_t{h[8]} << 7) | h[9];
    at += 10 + size + ((h[5] & 0x10) ? 10 : 0);
  }
  return at;
}

std::optional<uint64_t> Mp3Length(ByteSource& source) {
  const int64_t start = SkipId3v2(source);
  const Bytes window = ReadSome(source, start, kMp3SyncWindow);
  // The first header whose frame is followed by another header (or the
  // file's end): a lone pair of bytes that looks like a sync is not a frame.
  size_t at = 0;
  std::optional<Mp3Frame> frame;
  for (; at + 4 <= window.size(); ++at) {
    frame = Mp3Header(window.data() + at);
    if (!frame) continue;
    const int64_t next = start + static_cast<int64_t>(at) + frame->bytes;
    if (next == source.size()) break;
    const Bytes after = ReadSome(source, next, 4);
    if (after.size() == 4 && Mp3Header(after.data())) break;
    frame.reset();
  }
  if (!frame) return std::nullopt;
  const int64_t frame_at = start + static_cast<int64_t>(at);
  const Bytes first = ReadSome(source, frame_at, std::min<int64_t>(frame->bytes, 200));
  // A Xing or Info header sits after the side information, a VBRI header 32
  // bytes after the frame header; both count the frames.
  const size_t side = frame->version == 1 ? (frame->mono ? 17 : 32) : (frame->mono ? 9 : 17);
  std::optional<uint64_t> frames;
  if (first.size() >= 4 + side + 12) {
    const uint8_t* x = first.data() + 4 + side;
    if ((Tag(x, "Xing") || Tag(x, "Info")) && (Be32(x + 4) & 1)) frames = Be32(x + 8);
  }
  if (!frames && first.size() >= 36 + 18 && Tag(first.data() + 36, "VBRI")) frames = Be32(first.data() + 36 + 14);
  if (frames) return Ms(static_cast<double>(*frames) * frame->samples / frame->rate);
  // Constant bit rate: the bytes from the first frame to the end, less an
  // ID3v1 tag there.
  int64_t end = source.size();
  const Bytes tail = ReadSome(source, end - 128, 3);
  if (end - 128 >= frame_at && tail.size() == 3 && std::memcmp(tail.data(), "TAG", 3) == 0) end -= 128;
  return Ms(static_cast<double>(end - frame_at) * 8.0 / frame->bitrate);
}

// ---- MIDI ----

// A variable-length number (at most four bytes) at `at`; nothing past the end.
std::optional<uint32_t> Vlq(const Bytes& b, size_t end, size_t& at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= end) return std::nullopt;
    const uint8_t c = b[at++];
    value = (value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return value;
  }
  return std::nullopt;
}

struct MidiTrack {
  uint64_t end_tick = 0;
  std::map<uint64_t, uint32_t> tempos;  // tick -> microseconds per quarter note
};

// One MTrk's events from [at, end): the tick of its last event and its
// tempo changes. A damaged event ends the track where it stands.
MidiTrack ReadMidiTrack(const Bytes& b, size_t at, size_t end) {
  MidiTrack track;
  uint64_t tick = 0;
  uint8_t running = 0;
  while (at < end) {
    const auto delta = Vlq(b, end, at);
    if (!delta || at >= end) break;
    tick += *delta;
    uint8_t status = b[at];
    if (status & 0x80) {
      ++at;
    } else if (running == 0) {
      break;  // data without a status
    } else {
      status = running;
    }
    if (status == 0xFF) {
      if (at >= end) break;
      const uint8_t type = b[at++];
      const auto length = Vlq(b, end, at);
      if (!length || *length > end - at) break;
      if (type == 0x51 && *length == 3) {
        const uint32_t tempo = (uint32_t{b[at]} << 16) | (uint32_t{b[at + 1]} << 8) | b[at + 2];
        if (tempo > 0) track.tempos[tick] = tempo;
      }
      at += *length;
      track.end_tick = tick;
      if (type == 0x2F) break;  // end of track
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      const auto length = Vlq(b, end, at);
      if (!length || *length > end - at) break;
      at += *length;
      running = 0;
      track.end_tick = tick;
      continue;
    }
    if (status >= 0xF0) break;  // system messages do not belong in a file
    running = status;
    const size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (data > end - at) break;
    at += data;
    track.end_tick = tick;
  }
  return track;
}

std::optional<uint64_t> MidiLength(ByteSource& source) {
  if (source.size() > kMaxMidiBytes) return std::nullopt;
  const Bytes b = ReadSome(source, 0, source.size());
  if (b.size() < 14 || !Tag(b.data(), "MThd") || Be32(b.data() + 4) < 6) return std::nullopt;
  const uint32_t format = Be16(b.data() + 8), division = Be16(b.data() + 12);
  if (format > 2 || division == 0) return std::nullopt;
  std::vector<MidiTrack> tracks;
  for (uint64_t at = 8 + uint64_t{Be32(b.data() + 4)}; at + 8 <= b.size();) {
    const uint64_t size = Be32(b.data() + at + 4);
    const uint64_t body = at + 8, end = std::min<uint64_t>(body + size, b.size());
    if (Tag(b.data() + at, "MTrk")) tracks.push_back(ReadMidiTrack(b, body, end));
    at = body + size;
  }
  if (tracks.empty()) return std::nullopt;
  if (division & 0x8000) {
    // SMPTE time: frames per second (29 stands for 29.97) and ticks per frame.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int per_frame = division & 0xFF;
    if (fps <= 0 || per_frame == 0) return std::nullopt;
    uint64_t ticks = 0;
    for (const auto& t : tracks) ticks = format == 2 ? ticks + t.end_tick : std::max(ticks, t.end_tick);
    return Ms(static_cast<double>(ticks) / ((fps == 29 ? 29.97 : fps) * per_frame));
  }
  // Ticks to seconds through a tempo map (500000 us per quarter note until
  // the first change).
  const auto seconds = [division](const std::map<uint64_t, uint32_t>& tempos, uint64_t end_tick) {
    double us = 0;
    uint64_t tick = 0;
    uint32_t tempo = 500000;
    for (const auto& [at, next] : tempos) {
      if (at >= end_tick) break;
      us += static_cast<double>(at - tick) * tempo;
      tick = at;
      tempo = next;
    }
    us += static_cast<double>(end_tick - tick) * tempo;
    return us / division / 1e6;
  };
  if (format == 2) {
    // Independent sequences, played one after another, each with its tempos.
    double total = 0;
    for (const auto& t : tracks) total += seconds(t.tempos, t.end_tick);
    return Ms(total);
  }
  // One song: the tempo changes of every track apply to all.
  std::map<uint64_t, uint32_t> tempos;
  uint64_t end_tick = 0;
  for (const auto& t : tracks) {
    for (const auto& [tick, tempo] : t.tempos) tempos.insert_or_assign(tick, tempo);
    end_tick = std::max(end_tick, t.end_tick);
  }
  return Ms(seconds(tempos, end_tick));
}

}  // namespace

std::optional<TrackFormat> TrackFormatOfExtension(std::string_view extension) {
  std::string lower(extension);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static const std::pair<const char*, TrackFormat> kFormats[] = {
      {".wav", TrackFormat::kWav},  {".aif", TrackFormat::kAiff}, {".aiff", TrackFormat::kAiff},
      {".aifc", TrackFormat::kAiff}, {".mp3", TrackFormat::kMp3}, {".mid", TrackFormat::kMidi},
      {".midi", TrackFormat::kMidi},
  };
  for (const auto& [ext, format] : kFormats) {
    if (lower == ext) return format;
  }
  return std::nullopt;
}

std::optional<uint64_t> TrackLengthMs(ByteSource& source, TrackFormat format) {
  using Reader = std::optional<uint64_t> (*)(ByteSource&);
  static constexpr std::pair<TrackFormat, Reader> kReaders[] = {
      {TrackFormat::kWav, WavLength},
      {TrackFormat::kAiff, AiffLength},
      {TrackFormat::kMp3, Mp3Length},
      {TrackFormat::kMidi, MidiLength},
  };
  try {
    for (const auto& [f, read] : kReaders) {
      if (f == format) return read(source);
    }
  } catch (const SourceError&) {
    // A read the file could not serve: a track without a length, as below.
  }
  return std::nullopt;
}

std::optional<uint64_t> TrackFileLengthMs(const std::filesystem::path& file) {
  const auto format = TrackFormatOfExtension(file.extension().string());
  if (!format) return std::nullopt;
  try {
    FileSource source(file);
    return TrackLengthMs(source, *format);
  } catch (const SourceError&) {
    return std::nullopt;
  }
}

}  // namespace lf
