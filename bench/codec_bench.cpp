// Decoding a 24-megapixel JPEG for a 1920 × 1080 screen: with the size hint
// (DCT scaling), at full size, and at full size plus the cheapest possible
// reduction; libjpeg-turbo's own djpeg on the same file is the peer (its
// figures include starting the process, about a millisecond).

#include <benchmark/benchmark.h>

#include <cstdio>  // jpeglib.h needs FILE first
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "codec/picture.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// Gradients, hard-edged tiles and noise: a file of photographic size.
std::vector<uint8_t> MakeJpeg() {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t{kWidth} * 3);
  uint32_t noise = 12345;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 27) - 16;
      const bool tile = ((x / 150) + (y / 110)) % 3 == 0;
      const int r = x * 255 / kWidth + n;
      const int g = tile ? 220 - y * 200 / kHeight : y * 255 / kHeight + n / 2;
      const int b = ((x ^ y) & 0x3F) * 3 + n;
      row[3 * size_t(x)] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      row[3 * size_t(x) + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      row[3 * size_t(x) + 2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> bytes = MakeJpeg();
  return bytes;
}

// The same file on disk for djpeg, removed when the program ends.
struct JpegFile {
  std::filesystem::path path;
  JpegFile() {
    path = std::filesystem::temp_directory_path() /
           ("lf-bench-24mp-" + std::to_string(std::random_device{}()) + ".jpg");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Jpeg().data()), static_cast<std::streamsize>(Jpeg().size()));
  }
  ~JpegFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};
const std::filesystem::path& JpegPath() {
  static const JpegFile file;
  return file.path;
}

void Label(benchmark::State& state, const lf::Picture& p) {
  state.SetLabel(std::to_string(p.bitmap.width()) + "x" + std::to_string(p.bitmap.height()) +
                 ", file " + std::to_string(Jpeg().size() / 1024) + " KiB");
}

void BM_JpegDecodeForScreen(benchmark::State& state) {
  lf::DecodeOptions options;
  options.target_width = kScreenWidth;
  options.target_height = kScreenHeight;
  lf::Picture p;
  for (auto _ : state) {
    p = lf::DecodePicture(Jpeg(), ".jpg", options);
    benchmark::DoNotOptimize(p.bitmap.bits());
  }
  Label(state, p);
}

void BM_JpegDecodeFull(benchmark::State& state) {
  lf::Picture p;
  for (auto _ : state) {
    p = lf::DecodePicture(Jpeg(), ".jpg");
    benchmark::DoNotOptimize(p.bitmap.bits());
  }
  Label(state, p);
}

// Full decode, then nearest-pixel reduction to the screen: a lower bound for
// any decode-then-scale path (filtered scaling costs more).
void BM_JpegDecodeFullThenNearest(benchmark::State& state) {
  lf::Bitmap32 screen(kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    const lf::Picture p = lf::DecodePicture(Jpeg(), ".jpg");
    lf::StretchNearest(screen, screen.bounds(), p.bitmap, p.bitmap.bounds());
    benchmark::DoNotOptimize(screen.bits());
  }
}

#ifndef _WIN32
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
#endif

// The CPU column measures only this process; djpeg's own CPU time per run is
// the counter djpeg_cpu_ms (comparable with our CPU column on a busy machine).
void RunDjpeg(benchmark::State& state, const std::string& arguments) {
#ifdef _WIN32
  state.SkipWithError("the djpeg peer runs on Linux only");
  (void)arguments;
#else
  const std::string command =
      "djpeg " + arguments + " -outfile /dev/null '" + JpegPath().string() + "'";
  const double before = ChildrenCpuSeconds();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("djpeg failed (is libjpeg-turbo-progs installed?)");
      return;
    }
  }
  state.counters["djpeg_cpu_ms"] =
      (ChildrenCpuSeconds() - before) * 1000 / double(state.iterations());
#endif
}

void BM_DjpegHalfScale(benchmark::State& state) { RunDjpeg(state, "-scale 1/2"); }
void BM_DjpegFull(benchmark::State& state) { RunDjpeg(state, ""); }

}  // namespace

BENCHMARK(BM_JpegDecodeForScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegHalfScale)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeFullThenNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegFull)->Unit(benchmark::kMillisecond)->UseRealTime();
