#pragma once
// How long a track plays, from its file's headers alone: WAV (RIFF fmt and
// data), AIFF (COMM), MP3 (the first frame, its Xing, Info or VBRI count,
// else the bit rate over the audio's bytes) and MIDI (the tempo map and the
// ticks to each track's last event). Nothing is decoded, so a whole playlist
// is measured in milliseconds; a damaged or hostile file gives no length,
// never a read outside the file or a loop without end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lf {

class ByteSource;

enum class TrackFormat { kWav, kAiff, kMp3, kMidi };

// The format a track's extension names (".wav", ".aif", ".aiff", ".aifc",
// ".mp3", ".mid", ".midi"; any letter case); nothing for other tracks.
std::optional<TrackFormat> TrackFormatOfExtension(std::string_view extension);

// The length in milliseconds of `source` read as `format`; nothing when its
// headers do not tell it or are damaged.
std::optional<uint64_t> TrackLengthMs(ByteSource& source, TrackFormat format);

// The same for a file, by its extension; nothing for a file that cannot be
// read or a format not above.
std::optional<uint64_t> TrackFileLengthMs(const std::filesystem::path& file);

}  // namespace lf
