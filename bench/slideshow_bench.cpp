// Composing a slideshow frame: the masked picture blend beside a plain frame
// copy (its floor) and beside pixman doing the same blend, in the same run.
// Counters: `ms`, processor time per iteration, and `cold_copies`, that
// over one cold frame copy (bench/frame_copy.h) made after each iteration,
// so that both see the same load on a shared machine.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/random.h"
#include "bench/frame_copy.h"
#include "gfx/bitmap32.h"
#include "slideshow/linear_scale.h"
#include "slideshow/picture_blend.h"
#include "slideshow/placement.h"

namespace lf {
namespace {

using bench::RunAgainstColdCopy;

constexpr int32_t kW = 1920, kH = 1080;

Bitmap32 Noise(int32_t w, int32_t h, uint32_t seed) {
  Random random(seed);
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.row(y)[x] = static_cast<Color32>(random.Next(0x10000) << 16 | random.Next(0x10000)) | 0xFF000000u;
  return b;
}

// A radial grey mask, as an author would draw one.
Bitmap32 Vignette(int32_t w, int32_t h) {
  Bitmap32 m(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      const auto g = static_cast<uint32_t>(std::max(0.0, 1.0 - (dx * dx + dy * dy)) * 255);
      m.row(y)[x] = Argb(255, g, g, g);
    }
  return m;
}

// The goal case: a picture covering the frame at its own size (as prepared
// for the screen), seen through a mask stretched over it. Arg: mask width.
void BM_BlendPictureMasked(benchmark::State& state) {
  const auto mw = static_cast<int32_t>(state.range(0));
  const Bitmap32 picture = Noise(kW, kH, 1);
  const Bitmap32 mask = Vignette(mw, mw * kH / kW);
  Bitmap32 frame = Noise(kW, kH, 2);
  RunAgainstColdCopy(state, [&] {
    BlendPicture(picture, frame, frame.bounds(), &mask);
    benchmark::DoNotOptimize(frame.bits());
  });
}
BENCHMARK(BM_BlendPictureMasked)->Arg(640)->Arg(kW)->Unit(benchmark::kMillisecond);

// Peer: the same composition done by pixman: the mask's blue channel
// stretched to an 8-bit plane over the frame, then pixman's OVER of the
// picture through it.
void BM_PixmanMaskedPeer(benchmark::State& state) {
  Bitmap32 picture = Noise(kW, kH, 1);
  const Bitmap32 mask = Vignette(640, 360);
  Bitmap32 frame = Noise(kW, kH, 2);
  RunAgainstColdCopy(state, [&] {
    Plane8 mw(640, 360);
    for (int32_t y = 0; y < 360; ++y)
      for (int32_t x = 0; x < 640; ++x) mw.row(y)[x] = static_cast<uint8_t>(BlueOf(mask.row(y)[x]));
    Plane8 weights(kW, kH);
    StretchLinear(weights, Rect{0, 0, kW, kH}, mw);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, picture.bits(), kW * 4);
    pixman_image_t* msk = pixman_image_create_bits(
        PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(weights.data.data()), weights.stride);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, frame.bits(), kW * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, src, msk, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(src);
    pixman_image_unref(msk);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(frame.bits());
  });
}
BENCHMARK(BM_PixmanMaskedPeer)->Unit(benchmark::kMillisecond);

// Informative: a 4:3 picture that still has to be stretched to fit.
void BM_BlendPictureScaled(benchmark::State& state) {
  const Bitmap32 picture = Noise(1600, 1200, 3);
  const Bitmap32 mask = Vignette(256, 256);
  Bitmap32 frame = Noise(kW, kH, 4);
  const Rect rect = FitRect(kW, kH, picture.width(), picture.height());
  const bool masked = state.range(0) != 0;
  RunAgainstColdCopy(state, [&] {
    BlendPicture(picture, frame, rect, masked ? &mask : nullptr);
    benchmark::DoNotOptimize(frame.bits());
  });
}
BENCHMARK(BM_BlendPictureScaled)->ArgName("masked")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf
