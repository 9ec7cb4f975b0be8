/*
 * Checks TrackLengthMs against small tracks built in memory by the fixtures. Each kCases row names
 * a format, a builder and the length expected in milliseconds, or none where the reader must give
 * no length. A parameterised test runs every row through a MemorySource and allows 1 ms of
 * rounding either way. Another test feeds every proper prefix of one file per format so that
 * sanitizers catch any read past the end. A last test writes real files and checks that
 * TrackFileLengthMs picks its reader from the extension, in either case.
 */
#include "media/track_length.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/track_fixtures.h"
#include "payload/byte_source.h"

namespace lf::test {
namespace {

// A MIDI track: a note held for `ticks` after the given events, then its end.
TrackBytes NoteTrack(uint32_t ticks, const TrackBytes& before = {}) {
  // For 192 ticks the delta takes two bytes, 0x81 0x40, so the track is 12 bytes long.
  // MidiTruncatedTrack keeps 14 file-header bytes, 8 track-header bytes and 5 track bytes, cutting
  // inside that delta just after the note-on at tick 0, which is why it expects 0.
  TrackBytes t = before;
  t.insert(t.end(), {0x00, 0x90, 0x3C, 0x40});
  PutVlq(t, ticks);
  t.insert(t.end(), {0x3C, 0x00});  // running status: the same note off
  t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
  return t;
}

// A tempo change after `delta` ticks.
TrackBytes Tempo(uint32_t delta, uint32_t us_per_quarter) {
  TrackBytes t;
  PutVlq(t, delta);
  t.insert(t.end(), {0xFF, 0x51, 0x03});
  PutBe(t, us_per_quarter, 3);
  return t;
}

// Keeps the first `size` bytes; every use here shortens the track.
TrackBytes Cut(TrackBytes b, size_t size) {
  b.resize(size);
  return b;
}

// Overwrites in place without growing `b`, so `at + bytes.size()` must lie within it.
TrackBytes Patched(TrackBytes b, size_t at, std::vector<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
  return b;
}

// One table row. Mp3Cbr expects 100 × 417 × 8 / 128 = 2606.25 ms, rounded to 2606, and Mp3AfterId3
// expects the same, so the tag's bytes add nothing. Mp3Xing expects 2000 × 1152 / 44100 s ≈ 52245
// ms: the Xing count wins over the 10 frames actually present.
struct LengthCase {
  const char* name;
  TrackFormat format;
  std::function<TrackBytes()> make;
  std::optional<uint64_t> ms;  // nothing: no length
};

// 128 kbit/s, 44.1 kHz: 1152 samples a frame.
constexpr double kMp3FrameMs = 1152.0 * 1000 / 44100;

// Offsets in the patched WAV rows follow Wav's layout: 12 bytes of RIFF header, then the fmt tag
// at 12, its size at 16 and the rate at 24, so ten zero bytes there clear the rate, byte rate and
// block alignment. The sound starts at 58, after the 24-byte fmt chunk, the 14-byte padded LIST
// chunk and the 8-byte data header. In Aiff's output the 80-bit rate starts at 28, so a cut at 30
// leaves it partial.
const LengthCase kCases[] = {
    {"WavPcm", TrackFormat::kWav, [] { return Wav(20.0); }, 20000},
    {"WavAt44k", TrackFormat::kWav, [] { return Wav(1.5, 44100); }, 1500},
    // A recorder that stopped early: the data chunk claims more than the file holds.
    {"WavTruncatedData", TrackFormat::kWav, [] { return Cut(Wav(2.0), 58 + 8000); }, 1000},
    {"WavNoFmt", TrackFormat::kWav, [] { return Patched(Wav(1.0), 12, {'x', 'x', 'x', 'x'}); }, std::nullopt},
    {"WavZeroRate", TrackFormat::kWav, [] { return Patched(Wav(1.0), 24, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); },
     std::nullopt},
    {"WavEmptyChunksOnly", TrackFormat::kWav,
     [] {
       // A hundred thousand empty junk chunks, each a tag followed by a zero size, with no fmt or
       // data chunk: the reader must walk them all and still give no length.
       TrackBytes b;
       PutTag(b, "RIFF");
       PutLe(b, 0, 4);
       PutTag(b, "WAVE");
       for (int i = 0; i < 200000; ++i) PutTag(b, i % 2 ? "\0\0\0\0" : "junk");
       return b;
     },
     std::nullopt},
    {"WavHugeChunkSize", TrackFormat::kWav, [] { return Patched(Wav(1.0), 16, {0xFF, 0xFF, 0xFF, 0xFF}); },
     std::nullopt},
    {"NotRiff", TrackFormat::kWav, [] { return TrackBytes{'R', 'I', 'F'}; }, std::nullopt},
    {"Aiff", TrackFormat::kAiff, [] { return Aiff(44100 * 3, 44100); }, 3000},
    {"Aiff22k", TrackFormat::kAiff, [] { return Aiff(11025, 22050); }, 500},
    {"AiffZeroRate", TrackFormat::kAiff, [] { return Patched(Aiff(100, 8000), 28, std::vector<uint8_t>(10, 0)); },
     std::nullopt},
    {"AiffCutComm", TrackFormat::kAiff, [] { return Cut(Aiff(100, 8000), 30); }, std::nullopt},
    {"Mp3Cbr", TrackFormat::kMp3, [] { return Mp3(100); }, static_cast<uint64_t>(100 * 417 * 8 / 128.0 + 0.5)},
    {"Mp3AfterId3", TrackFormat::kMp3, [] { return Mp3(100, 3000); },
     static_cast<uint64_t>(100 * 417 * 8 / 128.0 + 0.5)},
    {"Mp3Xing", TrackFormat::kMp3, [] { return Mp3(10, 20, 2000); }, static_cast<uint64_t>(2000 * kMp3FrameMs + 0.5)},
    {"Mp3NoFrame", TrackFormat::kMp3, [] { return TrackBytes(5000, 0x11); }, std::nullopt},
    // A sync pattern alone, no frame after it.
    {"Mp3LoneSync", TrackFormat::kMp3,
     [] {
       TrackBytes b(3000, 0);
       b[100] = 0xFF, b[101] = 0xFB, b[102] = 0x90;
       return b;
     },
     std::nullopt},
    {"Mp3Id3SizeBeyondFile", TrackFormat::kMp3, [] { return Cut(Mp3(3, 100000), 2000); }, std::nullopt},
    // 96 ticks a quarter at the default 120 beats a minute: 192 ticks are a second.
    {"MidiDefaultTempo", TrackFormat::kMidi, [] { return Midi({NoteTrack(192)}); }, 1000},
    // Tempo in the first track, notes in the second: 96 ticks at 0.5 s, 96 at 0.25 s.
    {"MidiTempoMap", TrackFormat::kMidi,
     [] {
       // The tempo set in the first track governs the note held in the second; at a fixed 0.5 s a
       // quarter the same 192 ticks would last 1000 ms, not 750.
       TrackBytes conductor = Tempo(0, 500000);
       const TrackBytes change = Tempo(96, 250000);
       conductor.insert(conductor.end(), change.begin(), change.end());
       conductor.insert(conductor.end(), {0x00, 0xFF, 0x2F, 0x00});
       return Midi({conductor, NoteTrack(192)});
     },
     750},
    // SMPTE: 25 frames a second, 40 ticks a frame.
    {"MidiSmpte", TrackFormat::kMidi, [] { return Midi({NoteTrack(2000)}, static_cast<uint16_t>(0xE728)); }, 2000},
    {"MidiFormat2Sequences", TrackFormat::kMidi, [] { return Midi({NoteTrack(192), NoteTrack(96)}, 96, 2); }, 1500},
    // A track cut inside its last event ends at the event before.
    {"MidiTruncatedTrack", TrackFormat::kMidi, [] { return Cut(Midi({NoteTrack(192)}), 14 + 8 + 5); }, 0},
    {"MidiTrackSizeBeyondFile", TrackFormat::kMidi,
     [] { return Patched(Midi({NoteTrack(384)}), 18, {0x7F, 0xFF, 0xFF, 0xFF}); }, 2000},
    {"MidiOverlongNumber", TrackFormat::kMidi,
     [] { return Midi({TrackBytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}}); }, 0},
    {"MidiZeroDivision", TrackFormat::kMidi, [] { return Midi({NoteTrack(192)}, 0); }, std::nullopt},
    {"MidiNoTracks", TrackFormat::kMidi, [] { return Midi({}); }, std::nullopt},
};

class TrackLength : public testing::TestWithParam<LengthCase> {};

TEST_P(TrackLength, FromTheHeaders) {
  const TrackBytes bytes = GetParam().make();
  MemorySource source(bytes);
  const auto ms = TrackLengthMs(source, GetParam().format);
  if (!GetParam().ms) {
    EXPECT_FALSE(ms.has_value()) << *ms;
    return;
  }
  ASSERT_TRUE(ms.has_value());
  EXPECT_NEAR(static_cast<double>(*ms), static_cast<double>(*GetParam().ms), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackLength, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LengthCase>& p) { return std::string(p.param.name); });

TEST(TrackLength, EveryTruncationOfEveryFormatIsSafe) {
  const std::pair<TrackFormat, TrackBytes> whole[] = {
      {TrackFormat::kWav, Wav(0.01)},
      {TrackFormat::kAiff, Aiff(100, 8000)},
      {TrackFormat::kMp3, Mp3(2, 10, 5)},
      {TrackFormat::kMidi, Midi({Tempo(0, 400000), NoteTrack(300)})},
  };
  for (const auto& [format, bytes] : whole) {
    for (size_t n = 0; n < bytes.size(); ++n) {
      // `n` stops one short of the size, so only proper prefixes are tried, down to the empty one;
      // their results are ignored.
      const TrackBytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      MemorySource source(part);
      (void)TrackLengthMs(source, format);  // sanitizers watch the reads
    }
  }
}

TEST(TrackLength, FilesByTheirExtension) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "track_length_files";
  std::filesystem::create_directories(dir);
  const auto write = [&](const char* name, const TrackBytes& b) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return dir / name;
  };
  EXPECT_EQ(TrackFileLengthMs(write("a.WAV", Wav(2.0))), 2000u);
  EXPECT_EQ(TrackFileLengthMs(write("b.mid", Midi({NoteTrack(192)}))), 1000u);
  // The extension alone picks the reader: .wma has none, and WAV bytes named .mp3 go to the MP3
  // reader and give no length.
  EXPECT_FALSE(TrackFileLengthMs(write("c.wma", Wav(2.0))).has_value());
  EXPECT_FALSE(TrackFileLengthMs(write("d.mp3", Wav(2.0))).has_value());
  EXPECT_FALSE(TrackFileLengthMs(dir / "missing.wav").has_value());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lf::test
