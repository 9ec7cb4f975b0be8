#pragma once
// Moving rectangles shared by the slide, unfold and line-wipe effects.
//
// A TSlide shows the content of its area shifted by a moving offset and cut
// to the area: an offset running from outside to 0 brings the piece into its
// place from that side. A TFold is a window moving over the picture through
// which the new picture is copied in place; since the target keeps what
// earlier frames drew, the windows of successive steps add up.

#include <cstdint>
#include <span>

#include "gfx/bitmap32.h"

namespace lf {

class TTransThread;

// Pieces an effect may hold; StepPieces and StepFolds look at no more.
constexpr size_t kMaxSlides = 40;
constexpr size_t kMaxPieceFolds = 2;
constexpr size_t kMaxFolds = 40;

struct TSlide {
  int32_t bmp_width = 0;
  int32_t bmp_height = 0;
  int32_t count = 0;  // steps still to make
  double x = 0, y = 0;
  double dx = 0, dy = 0;
  int32_t area_left = 0, area_right = 0, area_top = 0, area_bottom = 0;
  const Bitmap32* bitmap = nullptr;  // the worker's new or old picture
  Rect dst_rect;                     // where this step draws, on the target
  Rect src_rect;                     // what it draws, in `bitmap`

  void Init(double x0, double y0, int32_t steps, double step_x, double step_y, int32_t left,
            int32_t top, int32_t right, int32_t bottom, const Bitmap32& picture);
  // Moves one step (before drawing) and works out the rectangles; true while
  // steps remain after this one. Without steps left nothing changes.
  bool Step();
};

struct TFold {
  int32_t bmp_width = 0;
  int32_t bmp_height = 0;
  int32_t count = 0;  // steps still to make
  double x = 0, y = 0;
  // Signed size: the window spans x..x+win_width and y..y+win_height.
  double win_width = 0, win_height = 0;
  double dx = 0, dy = 0;
  const Bitmap32* bitmap = nullptr;  // the new picture
  Rect rect;                         // this step's window, clipped to the picture
  Rect show_rect;                    // `rect` if the window touches the picture, else empty

  void Init(double x0, double y0, double width, double height, int32_t steps, double step_x,
            double step_y, const Bitmap32& picture);
  // Works out this step's window, then moves; true while steps remain after
  // this one.
  bool Step();
};

// One frame of a slide effect: steps and presents every slide (from the old
// picture for slides on it, else from the new one) and then every fold;
// pieces with nothing to show are skipped. True while any piece has steps
// left.
bool StepPieces(TTransThread& thread, std::span<TSlide> slides, std::span<TFold> folds);

// One frame of a window effect: steps every window and presents it from the
// new picture, also when it has nothing to show. True while any window has
// steps left.
bool StepFolds(TTransThread& thread, std::span<TFold> folds);

}  // namespace lf
