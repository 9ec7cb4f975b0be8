// Pixel benchmarks, each beside its floor or peer in the same run: a cold
// frame copy (bench/frame_copy.h) or pixman doing the same job. Counters:
// `ms` is the mean processor time per iteration, `cold_copies` that over a
// cold frame copy made after each iteration; `vs_pixman` the same against
// pixman's bilinear transform of the same picture, timed just before.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <ctime>
#include <cstring>
#include <random>
#include <vector>

#include "bench/frame_copy.h"
#include "gfx/bitmap32.h"
#include "gfx/blend.h"
#include "gfx/draw.h"
#include "gfx/mask8.h"
#include "gfx/region.h"
#include "gfx/resample.h"

namespace lf {
namespace {

using bench::CpuSeconds;
using bench::RunAgainstColdCopy;

constexpr int32_t kW = 1920, kH = 1080;

Bitmap32 Picture(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y) {
    Color32* row = b.row(y);
    for (int32_t x = 0; x < w; ++x) row[x] = (rng() & 0x00FFFFFFu) | 0xFF000000u;
  }
  return b;
}

// A warm copy (one buffer pair, copied again and again) against the cold one.
void BM_FrameCopy(benchmark::State& state) {
  std::vector<Color32> a(size_t{kW} * kH, 0xFF102030u), b(size_t{kW} * kH);
  RunAgainstColdCopy(state, [&] {
    std::memcpy(b.data(), a.data(), a.size() * sizeof(Color32));
    benchmark::DoNotOptimize(b.data());
  });
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

// --- A 6000 × 4000 picture drawn linearly into 1920 × 1080 -----------------

const Bitmap32& BigPicture() {
  static const Bitmap32 b = Picture(6000, 4000, 1);
  return b;
}

// pixman's own bilinear transform of the whole picture: the peer.
class PixmanPeer {
 public:
  PixmanPeer(const Bitmap32& src, Bitmap32& dst)
      : w_(dst.width()), h_(dst.height()),
        src_(pixman_image_create_bits(PIXMAN_a8r8g8b8, src.width(), src.height(),
                                      const_cast<Color32*>(src.bits()), static_cast<int>(src.stride() * 4))),
        dst_(pixman_image_create_bits(PIXMAN_a8r8g8b8, dst.width(), dst.height(), dst.bits(),
                                      static_cast<int>(dst.stride() * 4))) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(src.width()) / dst.width()),
                                pixman_double_to_fixed(double(src.height()) / dst.height()));
    pixman_image_set_transform(src_, &t);
    pixman_image_set_filter(src_, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src_, PIXMAN_REPEAT_PAD);
  }
  ~PixmanPeer() {
    pixman_image_unref(src_);
    pixman_image_unref(dst_);
  }
  PixmanPeer(const PixmanPeer&) = delete;
  PixmanPeer& operator=(const PixmanPeer&) = delete;

  void Run() { pixman_image_composite32(PIXMAN_OP_SRC, src_, nullptr, dst_, 0, 0, 0, 0, 0, 0, w_, h_); }

 private:
  int32_t w_, h_;
  pixman_image_t* src_;
  pixman_image_t* dst_;
};

void BM_PixmanBilinear6000x4000To1080p(benchmark::State& state) {
  Bitmap32 dst(kW, kH);
  PixmanPeer peer(BigPicture(), dst);
  RunAgainstColdCopy(state, [&] { peer.Run(); });
}
BENCHMARK(BM_PixmanBilinear6000x4000To1080p)->Unit(benchmark::kMillisecond);

// Our drawing, including the averaging step; pixman's transform runs after
// every iteration for the `vs_pixman` ratio.
void BM_DrawLinear6000x4000To1080p(benchmark::State& state) {
  const Bitmap32& src = BigPicture();
  Bitmap32 dst(kW, kH), peer_dst(kW, kH);
  PixmanPeer peer(src, peer_dst);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    DrawBitmap(dst, dst.bounds(), src, src.bounds(), {DrawMode::kOpaque, 255, Filter::kLinear});
    benchmark::ClobberMemory();
    ours += CpuSeconds() - t0;
    state.PauseTiming();
    const double t1 = CpuSeconds();
    peer.Run();
    benchmark::ClobberMemory();
    theirs += CpuSeconds() - t1;
    state.ResumeTiming();
  }
  state.counters["vs_pixman"] = ours / theirs;
  state.counters["pixman_ms"] = theirs * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawLinear6000x4000To1080p)->Unit(benchmark::kMillisecond);

// The two steps of that drawing on their own: the 2 × 2 averaging of the
// whole picture, and bilinear from a picture of the averaged size.
void BM_AreaStep6000x4000(benchmark::State& state) {
  const Bitmap32& src = BigPicture();
  RunAgainstColdCopy(state, [&] {
    const Bitmap32 half = AverageBlocks(src, src.bounds(), 1, 1);
    benchmark::DoNotOptimize(half.bits());
  });
}
BENCHMARK(BM_AreaStep6000x4000)->Unit(benchmark::kMillisecond);

void BM_BilinearStep3000x2000To1080p(benchmark::State& state) {
  const Bitmap32 src = Picture(3000, 2000, 2);
  Bitmap32 dst(kW, kH);
  RunAgainstColdCopy(state, [&] { ResampleLinear(dst, dst.bounds(), src, src.bounds()); });
}
BENCHMARK(BM_BilinearStep3000x2000To1080p)->Unit(benchmark::kMillisecond);

// --- Blends ---------------------------------------------------------------

void BM_MasterAlphaBlend1080p(benchmark::State& state) {
  const Bitmap32 a = Picture(kW, kH, 3);
  Bitmap32 b = Picture(kW, kH, 4);
  uint8_t v = 0;
  RunAgainstColdCopy(state, [&] {
    BlendRect(b, 0, 0, a, a.bounds(), static_cast<uint8_t>(1 + (v++ % 254)));
  });
}
BENCHMARK(BM_MasterAlphaBlend1080p)->Unit(benchmark::kMillisecond);

// A whole crossfade frame: old picture copied, new one blended over it.
void BM_CrossfadeFrame1080p(benchmark::State& state) {
  const Bitmap32 old_pic = Picture(kW, kH, 5), new_pic = Picture(kW, kH, 6);
  Bitmap32 work(kW, kH);
  RunAgainstColdCopy(state, [&] {
    DrawBitmap(work, old_pic);
    DrawBitmap(work, new_pic, {DrawMode::kBlend, 128, Filter::kNearest});
  });
}
BENCHMARK(BM_CrossfadeFrame1080p)->Unit(benchmark::kMillisecond);

// The same frame in one pass.
void BM_CrossfadeFrameMixed1080p(benchmark::State& state) {
  const Bitmap32 old_pic = Picture(kW, kH, 5), new_pic = Picture(kW, kH, 6);
  Bitmap32 work(kW, kH);
  RunAgainstColdCopy(state, [&] { Mix(work, old_pic, new_pic, 128); });
}
BENCHMARK(BM_CrossfadeFrameMixed1080p)->Unit(benchmark::kMillisecond);

// A picture blended through an 8-bit mask (a soft radial vignette: every
// pixel partial) with a master alpha.
void BM_MaskedBlend1080p(benchmark::State& state) {
  const Bitmap32 pic = Picture(kW, kH, 7);
  Bitmap32 frame = Picture(kW, kH, 8);
  Mask8 mask(kW, kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const double dx = (x - kW / 2.0) / kW, dy = (y - kH / 2.0) / kH;
      mask.row(y)[x] = static_cast<uint8_t>(254.0 * std::max(0.0, 1.0 - 2 * (dx * dx + dy * dy)) + 1);
    }
  RunAgainstColdCopy(state, [&] { BlendMasked(frame, 0, 0, pic, mask, 230); });
}
BENCHMARK(BM_MaskedBlend1080p)->Unit(benchmark::kMillisecond);

// --- Regions ----------------------------------------------------------------

void BM_CopyThroughEllipse1080p(benchmark::State& state) {
  const Bitmap32 src = Picture(kW, kH, 9);
  Bitmap32 dst(kW, kH);
  const Region ellipse = Region::Ellipse(Rect{0, 0, kW, kH});
  RunAgainstColdCopy(state, [&] { CopyInRegion(dst, src, ellipse); });
}
BENCHMARK(BM_CopyThroughEllipse1080p)->Unit(benchmark::kMillisecond);

// The same with the region built in every iteration, as a reveal frame does.
void BM_BuildAndCopyThroughEllipse1080p(benchmark::State& state) {
  const Bitmap32 src = Picture(kW, kH, 9);
  Bitmap32 dst(kW, kH);
  RunAgainstColdCopy(state, [&] {
    const Region ellipse = Region::Ellipse(Rect{0, 0, kW, kH}) & Region(dst.bounds());
    CopyInRegion(dst, src, ellipse);
  });
}
BENCHMARK(BM_BuildAndCopyThroughEllipse1080p)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf
