#pragma once
// Zooms and fades (effects 103-116).
//
// A TZoom grows a destination rectangle edge by edge from a point or a strip
// to the full place of its source rectangle; every step stretches that
// source (nearest pixel) over the frame: as a frame recipe where the target
// makes frames from recipes, else into the work bitmap, presenting the
// rectangle.
// The fades compose each frame of the work bitmap from the two pictures with
// one blend weight per frame.

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/bitmap32.h"

namespace lf {

class TTransThread;

// Zooms an effect may hold; StepZooms looks at no more.
constexpr size_t kMaxZooms = 40;

struct TZoom {
  int32_t bmp_width = 0;
  int32_t bmp_height = 0;
  int32_t count = 0;  // steps still to make
  double x = 0, y = 0;
  double zoom_width = 0, zoom_height = 0;
  double left_speed = 0, right_speed = 0, top_speed = 0, bottom_speed = 0;
  Rect src_rect;                     // the part of `bitmap` shown, fixed
  const Bitmap32* bitmap = nullptr;  // the new picture
  Rect dst_rect;                     // where this step draws
  Rect step_src_rect;                // what it draws

  void Init(double x0, double y0, double width0, double height0, int32_t steps,
            double left_step, double top_step, double right_step, double bottom_step,
            int32_t src_left, int32_t src_top, int32_t src_right, int32_t src_bottom,
            const Bitmap32& picture);
  // Moves every edge one step and works out the rectangles; true while steps
  // remain after this one. Without steps left nothing changes.
  bool Step();
};

// The zooms of DoZoom's `variant` (1..12) for a w x h picture and `steps`
// steps; none for any other variant.
std::vector<TZoom> SetUpZooms(int32_t variant, int32_t w, int32_t h, int32_t steps,
                              const Bitmap32& picture);

// One frame of a zoom effect: steps every zoom and shows the frame, as a
// recipe of the old picture with the zooms' stretches over it, or by
// stretching each zoom's source into the work bitmap and presenting that
// rectangle (clipped to the picture). True while any zoom has steps left.
bool StepZooms(TTransThread& thread, std::span<TZoom> zooms);

// The fades' weight increment: 765 div `steps`, at least 1. Frames have the
// weights step, 2 step, ... below 255.
int32_t FadeStep(int32_t steps);

// One row of a fade frame of weight `v` (1..254), as a frame recipe makes
// it; the pictures blended must be opaque.
// "Crossfade": the new picture over the old one with master alpha v.
void CrossfadeFrameRow(Color32* out, const Color32* old_row, const Color32* new_row, size_t width,
                       int32_t v);
// "Fade To Black": black, with the old picture over it at 255 - 2v up to
// v = 126, and the new one at 2v - 254 from there on.
void FadeToBlackFrameRow(Color32* out, const Color32* old_row, const Color32* new_row, size_t width,
                         int32_t v);

}  // namespace lf
