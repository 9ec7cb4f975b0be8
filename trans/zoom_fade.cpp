// Zooms (effects 103-114): the new picture, whole or in halves or quarters,
// grows from a point or an edge to its place. Fades (115-116): "Crossfade"
// mixes the new picture into the old one; "Fade To Black" takes the old one
// down to black and brings the new one up from it.

#include "trans/zoom_fade.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gfx/draw.h"
#include "trans/effects.h"
#include "trans/fade_rows.h"
#include "trans/geometry.h"
#include "trans/trans_thread.h"

namespace lf {

namespace {

// A coordinate along a side of length L: quarters * (L div 4) +
// halves * (L div 2) + wholes * L.
struct Pos {
  int8_t quarters = 0, halves = 0, wholes = 0;
  int32_t At(int32_t side) const {
    return quarters * (side / 4) + halves * (side / 2) + wholes * side;
  }
};

constexpr Pos k0{};
constexpr Pos kQuarter{1, 0, 0};
constexpr Pos kHalf{0, 1, 0};
constexpr Pos kThreeQuarters{1, 1, 0};
constexpr Pos kWhole{0, 0, 1};

// One zoom: its source rectangle, its start rectangle and the movement of
// each edge per step, in units of W / S across and H / S down.
struct ZoomSpec {
  Pos src_left, src_top, src_right, src_bottom;
  Pos x0, y0, width0, height0;
  double left, top, right, bottom;
};

struct ZoomEffect {
  int32_t count;
  std::array<ZoomSpec, 4> zooms;
};

// Variants 1..12.
constexpr ZoomEffect kZoomEffects[] = {
    // "Zoom In"
    {1, {{{k0, k0, kWhole, kWhole, kHalf, kHalf, k0, k0, -0.5, -0.5, 0.5, 0.5}}}},
    // "Zoom From Up Left", "... Up Right", "... Bottom Left", "... Bottom Right"
    {1, {{{k0, k0, kWhole, kWhole, k0, k0, k0, k0, 0, 0, 1, 1}}}},
    {1, {{{k0, k0, kWhole, kWhole, kWhole, k0, k0, k0, -1, 0, 0, 1}}}},
    {1, {{{k0, k0, kWhole, kWhole, k0, kWhole, k0, k0, 0, -1, 1, 0}}}},
    {1, {{{k0, k0, kWhole, kWhole, kWhole, kWhole, k0, k0, -1, -1, 0, 0}}}},
    // "Zoom From Left", "... Up", "... Right", "... Bottom"
    {1, {{{k0, k0, kWhole, kWhole, k0, k0, k0, kWhole, 0, 0, 1, 0}}}},
    {1, {{{k0, k0, kWhole, kWhole, k0, k0, kWhole, k0, 0, 0, 0, 1}}}},
    {1, {{{k0, k0, kWhole, kWhole, kWhole, k0, k0, kWhole, -1, 0, 0, 0}}}},
    {1, {{{k0, k0, kWhole, kWhole, k0, kWhole, kWhole, k0, 0, -1, 0, 0}}}},
    // "Zoom Door Close Horizontal": the halves from the left and right edges
    {2,
     {{{k0, k0, kHalf, kWhole, k0, k0, k0, kWhole, 0, 0, 0.5, 0},
       {kHalf, k0, kWhole, kWhole, kWhole, k0, k0, kWhole, -0.5, 0, 0, 0}}}},
    // "Zoom Door Close Vertical": the halves from the top and bottom edges
    {2,
     {{{k0, k0, kWhole, kHalf, k0, k0, kWhole, k0, 0, 0, 0, 0.5},
       {k0, kHalf, kWhole, kWhole, k0, kWhole, kWhole, k0, 0, -0.5, 0, 0}}}},
    // "Quattro Zoom In": each quarter from the centre of its own place
    {4,
     {{{k0, k0, kHalf, kHalf, kQuarter, kQuarter, k0, k0, -0.25, -0.25, 0.25, 0.25},
       {kHalf, k0, kWhole, kHalf, kThreeQuarters, kQuarter, k0, k0, -0.25, -0.25, 0.25, 0.25},
       {k0, kHalf, kHalf, kWhole, kQuarter, kThreeQuarters, k0, k0, -0.25, -0.25, 0.25, 0.25},
       {kHalf, kHalf, kWhole, kWhole, kThreeQuarters, kThreeQuarters, k0, k0, -0.25, -0.25, 0.25,
        0.25}}}},
};

// `r` with every edge moved into the w x h picture.
Rect ClampToPicture(Rect r, int32_t w, int32_t h) {
  r.left = std::clamp(r.left, 0, w);
  r.right = std::clamp(r.right, r.left, w);
  r.top = std::clamp(r.top, 0, h);
  r.bottom = std::clamp(r.bottom, r.top, h);
  return r;
}

struct Fade {
  FrameRecipe::RowMaker make_row;
  bool blends_old;  // the old picture is blended too, not only copied
};

// Variants 1..2.
constexpr Fade kFades[] = {{CrossfadeFrameRow, false}, {FadeToBlackFrameRow, true}};

}  // namespace

void TZoom::Init(double x0, double y0, double width0, double height0, int32_t steps,
                 double left_step, double top_step, double right_step, double bottom_step,
                 int32_t src_left, int32_t src_top, int32_t src_right, int32_t src_bottom,
                 const Bitmap32& picture) {
  x = x0;
  y = y0;
  zoom_width = width0;
  zoom_height = height0;
  count = steps;
  left_speed = left_step;
  top_speed = top_step;
  right_speed = right_step;
  bottom_speed = bottom_step;
  src_rect = Rect{src_left, src_top, src_right, src_bottom};
  bitmap = &picture;
  bmp_width = picture.width();
  bmp_height = picture.height();
  dst_rect = step_src_rect = Rect{};
}

bool TZoom::Step() {
  if (count <= 0) return false;
  --count;
  x += left_speed;
  y += top_speed;
  zoom_width += right_speed - left_speed;
  zoom_height += bottom_speed - top_speed;
  dst_rect = Rect{RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(x + zoom_width),
                  RoundHalfEven(y + zoom_height)};
  step_src_rect = src_rect;
  return count > 0;
}

std::vector<TZoom> SetUpZooms(int32_t variant, int32_t w, int32_t h, int32_t steps,
                              const Bitmap32& picture) {
  std::vector<TZoom> zooms;
  if (variant < 1 || variant > static_cast<int32_t>(std::size(kZoomEffects))) return zooms;
  const ZoomEffect& effect = kZoomEffects[variant - 1];
  const double across = w, down = h, s = steps;
  for (const ZoomSpec& z : std::span(effect.zooms).first(static_cast<size_t>(effect.count))) {
    zooms.emplace_back().Init(z.x0.At(w), z.y0.At(h), z.width0.At(w), z.height0.At(h), steps,
                              across * z.left / s, down * z.top / s, across * z.right / s,
                              down * z.bottom / s, z.src_left.At(w), z.src_top.At(h),
                              z.src_right.At(w), z.src_bottom.At(h), picture);
  }
  return zooms;
}

namespace {

void CopyOldRow(Color32* out, const Color32* old_row, const Color32* /*new_row*/, size_t width, int32_t /*weight*/) {
  std::copy_n(old_row, width, out);
}

// The frame as the screen shows it once each zoom's rectangle was presented:
// the old picture with every zoom's stretch over it, since each step's
// rectangle holds the step's before it.
FrameRecipe ZoomFrameRecipe(const TTransThread& thread, std::span<const TZoom> zooms) {
  FrameRecipe recipe{CopyOldRow, &thread.old_bitmap(), &thread.new_bitmap(), 0};
  for (const TZoom& zoom : zooms) {
    recipe.stretches[recipe.stretch_count++] = FrameRecipe::Stretch{zoom.dst_rect, zoom.step_src_rect};
  }
  return recipe;
}

}  // namespace

bool StepZooms(TTransThread& thread, std::span<TZoom> zooms) {
  zooms = zooms.first(std::min(zooms.size(), kMaxZooms));
  bool more = false;
  for (TZoom& zoom : zooms) more |= zoom.Step();
  // A target that makes frames from recipes makes the frame only where it
  // shows it: no stretch into the work bitmap and no copy of it.
  if (zooms.size() <= FrameRecipe::kMaxStretches && thread.ShowComposed(ZoomFrameRecipe(thread, zooms))) {
    return more;
  }
  for (const TZoom& zoom : zooms) {
    // The stretch clips to the work bitmap and keeps the scale of the whole
    // rectangle; only the part inside the picture is presented.
    DrawBitmap(thread.work_bitmap(), zoom.dst_rect, *zoom.bitmap, zoom.step_src_rect);
    const Rect shown = ClampToPicture(zoom.dst_rect, thread.width(), thread.height());
    thread.ShowWork(shown, shown);
  }
  return more;
}

int32_t FadeStep(int32_t steps) { return std::max(765 / std::max(steps, 1), 1); }

void CrossfadeFrameRow(Color32* out, const Color32* old_row, const Color32* new_row, size_t width,
                       int32_t v) {
  CrossfadeRow(out, old_row, new_row, width, static_cast<uint8_t>(std::clamp(v, 0, 255)));
}

void FadeToBlackFrameRow(Color32* out, const Color32* old_row, const Color32* new_row, size_t width,
                         int32_t v) {
  const bool new_half = v > 126;
  const int32_t master = new_half ? std::min(255, 2 * v - 254) : 255 - 2 * v;
  if (master <= 0 || master > 255) {
    std::fill_n(out, width, kBlack32);
    return;
  }
  FadeRowFromBlack(out, new_half ? new_row : old_row, width, static_cast<uint8_t>(master));
}

void DoZoom(TTransThread& thread, int32_t variant) {
  std::vector<TZoom> zooms =
      SetUpZooms(variant, thread.width(), thread.height(), thread.steps(), thread.new_bitmap());
  if (zooms.empty()) return;
  for (;;) {
    thread.BeginFrame();
    if (!StepZooms(thread, zooms) || thread.stop_requested()) break;
    thread.WaitFrame();
  }
}

void DoFade(TTransThread& thread, int32_t variant) {
  if (variant < 1 || variant > static_cast<int32_t>(std::size(kFades))) return;
  const Fade& fade = kFades[variant - 1];
  // The blend weighs by pixel alpha too: the blended pictures are made
  // opaque so that the master alpha alone sets the weight.
  thread.new_bitmap().SetAlphaOpaque();
  if (fade.blends_old) thread.old_bitmap().SetAlphaOpaque();
  const int32_t step = FadeStep(thread.steps());
  for (int32_t v = step; v < 255 && !thread.stop_requested(); v += step) {
    thread.BeginFrame();
    thread.ShowWhole(FrameRecipe{fade.make_row, &thread.old_bitmap(), &thread.new_bitmap(), v});
    thread.WaitFrame();
  }
}

}  // namespace lf
