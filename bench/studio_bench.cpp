// One thumbnail of the studio from a camera-like 24-megapixel JPEG (the
// decode at 1/8 of its size from the coefficients, the turn, the reduction
// to 256 pixels and the JPEG of it), beside the full-size decode the
// thumbnail avoids. bench/studio_bench.py measures the whole studio with
// 1,000 such photographs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/photo_jpeg.h"
#include "codec/picture.h"
#include "studio/thumbnail_make.h"

namespace {

struct CameraFile {
  std::filesystem::path path;
  CameraFile() {
    const auto bytes = lf::bench::MakeCameraJpeg(6000, 4000, 6, 7);
    path = std::filesystem::temp_directory_path() / ("lf-bench-thumb-" + std::to_string(std::random_device{}()) + ".jpg");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~CameraFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const CameraFile& Camera() {
  static const CameraFile file;
  return file;
}

void BM_StudioThumbnail24MP(benchmark::State& state) {
  const auto& file = Camera();
  for (auto _ : state) benchmark::DoNotOptimize(lf::studio::MakeThumbnail(file.path, 256));
  state.SetLabel("256-pixel JPEG thumbnail");
}
BENCHMARK(BM_StudioThumbnail24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudioFullDecode24MP(benchmark::State& state) {
  const auto& file = Camera();
  for (auto _ : state) benchmark::DoNotOptimize(lf::LoadPicture(file.path));
  state.SetLabel("the full-size decode a thumbnail avoids");
}
BENCHMARK(BM_StudioFullDecode24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
