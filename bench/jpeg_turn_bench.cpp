// What turning a camera-like 6000 x 4000 photograph upright costs when
// packing, beside its floor, TurboJPEG's lossless transform alone: the
// player's check first (the file decoded at 1/8 scale by the player's rules,
// which refuses what the player would not show in its bounded time), and the
// whole turn. Also a 108-megapixel photograph decoded at the DCT scale that
// --max-size 3840x2160 picks, and reduced to the box.
//
//   lf_bench --benchmark_filter='Turn|Huge'

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

#include "author/jpeg_read.h"
#include "author/jpeg_upright.h"
#include "author/reduce.h"
#include "bench/photo_jpeg.h"

namespace {

const std::vector<uint8_t>& Photo() {
  static const std::vector<uint8_t> photo = lf::bench::MakeCameraJpeg(6000, 4000, 4, 1);
  return photo;
}

void BM_TurnLosslessTransformAlone(benchmark::State& state) {
  const std::vector<uint8_t>& photo = Photo();
  tjhandle h = tjInitTransform();
  for (auto _ : state) {
    tjtransform t{};
    t.op = TJXOP_ROT90;
    t.options = TJXOPT_PERFECT;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjTransform(h, photo.data(), photo.size(), 1, &out, &size, &t, TJFLAG_LIMITSCANS) != 0)
      state.SkipWithError("transform failed");
    tjFree(out);
  }
  tjDestroy(h);
}
BENCHMARK(BM_TurnLosslessTransformAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurnPlayersCheck(benchmark::State& state) {
  const std::vector<uint8_t>& photo = Photo();
  for (auto _ : state) benchmark::DoNotOptimize(lf::author::DecodeJpegPixels(photo, {8, false, {}}));
}
BENCHMARK(BM_TurnPlayersCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurnJpegUpright(benchmark::State& state) {
  const std::vector<uint8_t>& photo = Photo();
  for (auto _ : state) benchmark::DoNotOptimize(lf::author::TurnJpegUpright(photo, 6));
}
BENCHMARK(BM_TurnJpegUpright)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HugePhotoDecodedScaledAndReduced(benchmark::State& state) {
  static const std::vector<uint8_t> photo = lf::bench::MakeCameraJpeg(12000, 9000, 4, 2);
  const lf::author::BoxSize fit = lf::author::FitWithin(12000, 9000, {3840, 2160});
  const int scale = lf::author::DecodeScaleFor(12000, 9000, fit);
  for (auto _ : state) {
    const lf::Bitmap32 decoded = lf::author::DecodeJpegPixels(photo, {scale, false, {}});
    benchmark::DoNotOptimize(lf::author::ReduceByArea(decoded, fit.width, fit.height, false));
  }
  state.counters["scale"] = scale;
}
BENCHMARK(BM_HugePhotoDecodedScaledAndReduced)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
