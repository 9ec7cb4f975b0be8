// Decoding a 24-megapixel JPEG for a 1920 × 1080 screen: with the size hint
// (DCT scaling) and at full size, each alone and followed by the reduction
// to the screen; libjpeg-turbo's own djpeg on the same file is the peer (its
// figures include starting the process, about a millisecond). Beside them,
// the costliest hostile JPEG (bench/hostile_jpeg.h) decoded for the screen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "bench/hostile_jpeg.h"
#include "bench/photo_jpeg.h"
#include "codec/picture.h"
#include "gfx/draw.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

std::vector<uint8_t> MakeJpeg(int grain) { return lf::bench::MakePhotoJpeg(kWidth, kHeight, grain, 90, 12345); }

// The file of each grain, in memory and on disk for djpeg (removed when the
// program ends).
struct JpegFile {
  std::vector<uint8_t> bytes;
  std::filesystem::path path;
  explicit JpegFile(int grain) : bytes(MakeJpeg(grain)) {
    path = std::filesystem::temp_directory_path() /
           ("lf-bench-24mp-" + std::to_string(std::random_device{}()) + ".jpg");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~JpegFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};
const JpegFile& File(const benchmark::State& state) {
  static std::map<int64_t, std::unique_ptr<JpegFile>> files;
  auto& file = files[state.range(0)];
  if (!file) file = std::make_unique<JpegFile>(static_cast<int>(state.range(0)));
  return *file;
}
const std::vector<uint8_t>& Jpeg(const benchmark::State& state) { return File(state).bytes; }

void Label(benchmark::State& state, const std::string& size) {
  state.SetLabel(size + ", file " + std::to_string(Jpeg(state).size() / 1024) + " KiB");
}
void Label(benchmark::State& state, const lf::Picture& p) {
  Label(state, std::to_string(p.bitmap.width()) + "x" + std::to_string(p.bitmap.height()));
}

void BM_JpegDecodeForScreen(benchmark::State& state) {
  lf::DecodeOptions options;
  options.target_width = kScreenWidth;
  options.target_height = kScreenHeight;
  lf::Picture p;
  for (auto _ : state) {
    p = lf::DecodePicture(Jpeg(state), ".jpg", options);
    benchmark::DoNotOptimize(p.bitmap.bits());
  }
  Label(state, p);
}

void BM_JpegDecodeFull(benchmark::State& state) {
  lf::Picture p;
  for (auto _ : state) {
    p = lf::DecodePicture(Jpeg(state), ".jpg");
    benchmark::DoNotOptimize(p.bitmap.bits());
  }
  Label(state, p);
}

// Decode, then the player's linear reduction (gfx) into the picture's fitted
// place on the screen: 6000 × 4000 fits as 1620 × 1080.
void DecodeAndScale(benchmark::State& state, const lf::DecodeOptions& options) {
  lf::Bitmap32 screen(kScreenWidth, kScreenHeight);
  const lf::Rect fitted{150, 0, 1770, kScreenHeight};
  lf::DrawOptions linear;
  linear.filter = lf::Filter::kLinear;
  for (auto _ : state) {
    const lf::Picture p = lf::DecodePicture(Jpeg(state), ".jpg", options);
    lf::DrawBitmap(screen, fitted, p.bitmap, p.bitmap.bounds(), linear);
    benchmark::DoNotOptimize(screen.bits());
  }
}

void BM_JpegDecodeForScreenThenScale(benchmark::State& state) {
  lf::DecodeOptions options;
  options.target_width = kScreenWidth;
  options.target_height = kScreenHeight;
  DecodeAndScale(state, options);
  Label(state, "3000x2000 to 1620x1080");
}

void BM_JpegDecodeFullThenScale(benchmark::State& state) {
  DecodeAndScale(state, {});
  Label(state, "6000x4000 to 1620x1080");
}

void BM_JpegDecodeHostileForScreen(benchmark::State& state) {
  static const std::vector<uint8_t> file = lf::bench::MakeHostileJpeg();
  lf::DecodeOptions options;
  options.target_width = kScreenWidth;
  options.target_height = kScreenHeight;
  lf::Picture p;
  for (auto _ : state) {
    p = lf::DecodePicture(file, ".jpg", options);
    benchmark::DoNotOptimize(p.bitmap.bits());
  }
  state.SetLabel("8000x8000 in 100 scans to " + std::to_string(p.bitmap.width()) + "x" +
                 std::to_string(p.bitmap.height()) + ", file " + std::to_string(file.size() / 1024) + " KiB");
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
      "djpeg " + arguments + " -outfile /dev/null '" + File(state).path.string() + "'";
  const double before = ChildrenCpuSeconds();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("djpeg failed (is libjpeg-turbo-progs installed?)");
      return;
    }
  }
  state.counters["djpeg_cpu_ms"] =
      (ChildrenCpuSeconds() - before) * 1000 / double(state.iterations());
  Label(state, arguments.empty() ? "6000x4000" : "3000x2000");
#endif
}

void BM_DjpegHalfScale(benchmark::State& state) {
  // 1/2 is the scale the size hint picks for 6000 × 4000 on 1920 × 1080.
  RunDjpeg(state, "-scale 1/2");
}
void BM_DjpegFull(benchmark::State& state) { RunDjpeg(state, ""); }

}  // namespace

// The argument is the grain of the picture.
BENCHMARK(BM_JpegDecodeForScreen)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegHalfScale)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeFull)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeForScreenThenScale)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeFullThenScale)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegFull)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeHostileForScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
