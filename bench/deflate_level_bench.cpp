// What each zlib level (0-9) costs and saves on the kinds of items a screen
// saver holds: the pack time of one item (the writer deflating it from its
// file), the bytes saved, and the player's extraction time of the stored item.
//
//   lf_bench --benchmark_filter='AtLevel/jpeg'
//
// The kinds made here: a camera-like 6000 x 4000 JPEG, a photograph-like PNG
// and uncompressed WAV sound. More kinds come from files named, separated by
// ':', in LF_BENCH_DEFLATE_FILES (scripts/bench-pack.sh makes an MP3 and an
// MPEG clip with GStreamer); each is named by its extension.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "author/png_write.h"
#include "bench/photo_jpeg.h"
#include "payload/extract.h"
#include "payload/reader.h"
#include "payload/temp_folder.h"
#include "payload/writer.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> PhotoPng() {
  lf::Bitmap32 picture(1600, 1200);
  uint32_t noise = 7;
  for (int32_t y = 0; y < picture.height(); ++y) {
    lf::Color32* row = picture.row(y);
    for (int32_t x = 0; x < picture.width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 28) - 8;
      const auto channel = [n](int v) { return static_cast<uint32_t>(std::clamp(v + n, 0, 255)); };
      row[x] = lf::Argb(255, channel(x * 255 / 1600), channel(y * 255 / 1200), channel(((x ^ y) & 0x3F) * 3));
    }
  }
  return lf::author::EncodePng(picture);
}

// Ten seconds of 16-bit stereo at 44.1 kHz: a chord with a little noise.
std::vector<uint8_t> SoundWav() {
  constexpr uint32_t kRate = 44100, kFrames = kRate * 10, kData = kFrames * 4;
  std::vector<uint8_t> out;
  const auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF"), put(36 + kData, 4), tag("WAVE"), tag("fmt "), put(16, 4), put(1, 2), put(2, 2), put(kRate, 4);
  put(kRate * 4, 4), put(4, 2), put(16, 2), tag("data"), put(kData, 4);
  uint32_t noise = 1;
  for (uint32_t i = 0; i < kFrames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / kRate;
    const double v = 6000 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277 * t) + std::sin(2 * M_PI * 330 * t));
    const auto sample = static_cast<uint16_t>(static_cast<int16_t>(v + static_cast<int>(noise >> 24) - 128));
    put(sample, 2), put(sample, 2);
  }
  return out;
}

// The item files, made once, and one screen saver per kind and level.
struct Items {
  lf::TempFolder folder;
  fs::path program = folder / "player.exe";
  std::vector<std::pair<std::string, fs::path>> kinds;

  Items() {
    WriteBytes(program, {'M', 'Z'});
    WriteBytes(folder / "photo.jpg", lf::bench::MakeCameraJpeg(6000, 4000, 6, 11));
    kinds.emplace_back("jpeg", folder / "photo.jpg");
    WriteBytes(folder / "photo.png", PhotoPng());
    kinds.emplace_back("png", folder / "photo.png");
    WriteBytes(folder / "sound.wav", SoundWav());
    kinds.emplace_back("wav", folder / "sound.wav");
  }

  // Packs `file` alone at `level` into a screen saver; returns where the item lies.
  lf::ItemLocation Pack(const fs::path& file, int level, const fs::path& output) const {
    lf::PayloadSpec spec;
    lf::PayloadSpec::Media m;
    m.record.ext = file.extension().string();
    m.data = lf::ItemData::FromFile(file);
    m.data.deflate_level = level;
    spec.images.push_back(std::move(m));
    lf::WritePayload(program, output, spec);
    return lf::ReadPayloadFile(output).ImageLocation(0);
  }
};

Items& TheItems() {
  static Items items;
  return items;
}

std::vector<std::pair<std::string, fs::path>> ExtraFiles() {
  std::vector<std::pair<std::string, fs::path>> files;
  const char* list = std::getenv("LF_BENCH_DEFLATE_FILES");
  std::string rest = list != nullptr ? list : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const fs::path file = rest.substr(0, colon);
    if (fs::is_regular_file(file)) files.emplace_back(file.extension().string().substr(1), file);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return files;
}

void PackAtLevel(benchmark::State& state, const fs::path& file, int level) {
  Items& items = TheItems();
  const fs::path output = items.folder / "pack.scr";
  lf::ItemLocation at;
  for (auto _ : state) at = items.Pack(file, level, output);
  state.SetBytesProcessed(state.iterations() * at.uncompressed_size);
  state.counters["item_MB"] = static_cast<double>(at.uncompressed_size) / 1e6;
  state.counters["saved_pct"] = 100.0 * (1.0 - static_cast<double>(at.stored_size) / at.uncompressed_size);
}

void ExtractAtLevel(benchmark::State& state, const fs::path& file, int level) {
  Items& items = TheItems();
  const fs::path saver = items.folder / ("extract" + std::to_string(level) + ".scr");
  const lf::ItemLocation at = items.Pack(file, level, saver);
  const fs::path target = items.folder / ("SSIMG" + file.extension().string());
  for (auto _ : state) lf::ExtractItem(saver, target, true, at.position, at.stored_size, at.uncompressed_size);
  state.SetBytesProcessed(state.iterations() * at.uncompressed_size);
}

// The built-in kinds are registered before their files exist: they are
// made on first use, so that other benchmarks run without them.
const bool kRegistered = [] {
  using FileFn = std::function<fs::path()>;
  std::vector<std::pair<std::string, FileFn>> kinds;
  for (size_t i = 0; const char* name : {"jpeg", "png", "wav"})
    kinds.emplace_back(name, [i = i++] { return TheItems().kinds[i].second; });
  for (const auto& [name, file] : ExtraFiles()) kinds.emplace_back(name, [file = file] { return file; });
  for (const auto& [name, file] : kinds) {
    for (int level = 0; level <= 9; ++level) {
      const std::string suffix = "/" + name + "/" + std::to_string(level);
      benchmark::RegisterBenchmark(("BM_PackAtLevel" + suffix).c_str(),
                                   [file = file, level](benchmark::State& s) { PackAtLevel(s, file(), level); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("BM_ExtractAtLevel" + suffix).c_str(),
                                   [file = file, level](benchmark::State& s) { ExtractAtLevel(s, file(), level); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
