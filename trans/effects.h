#pragma once
// The effect routines, one per family. Each runs its whole frame loop on the
// worker and returns; the worker then paints the final frame. The catalogue
// (trans/catalogue.cpp) maps every effect number to one routine and variant.
//
// A family lives in its own file and defines its routine(s) declared here:
//   slide.cpp          DoSlide     effects 1-22    (variant = n)
//   fold.cpp           DoFold      effects 23-64   (variant = n - 22)
//   line_drop.cpp      DoLineDrop  effects 65-68   (variant = n - 64)
//                      DoBoxOut 69, DoBoxIn 70     (no variant)
//                      DoSpiral    effects 101-102 (variant = n - 100)
//   reveal.cpp         DoEllipse   effects 71-76   (variant = n - 70)
//                      DoPolygon   effects 77-95   (variant = n - 76)
//   random_reveal.cpp  DoRandom    effects 96-100  (variant = n - 95)
//   zoom_fade.cpp      DoZoom      effects 103-114 (variant = n - 102)
//                      DoFade      effects 115-116 (variant = n - 114)

#include <cstdint>

namespace lf {

class TTransThread;

using EffectRoutine = void (*)(TTransThread& thread, int32_t variant);

void DoSlide(TTransThread& thread, int32_t variant);
void DoFold(TTransThread& thread, int32_t variant);
void DoLineDrop(TTransThread& thread, int32_t variant);
void DoBoxOut(TTransThread& thread, int32_t variant);
void DoBoxIn(TTransThread& thread, int32_t variant);
void DoSpiral(TTransThread& thread, int32_t variant);
void DoEllipse(TTransThread& thread, int32_t variant);
void DoPolygon(TTransThread& thread, int32_t variant);
void DoRandom(TTransThread& thread, int32_t variant);
void DoZoom(TTransThread& thread, int32_t variant);
void DoFade(TTransThread& thread, int32_t variant);

// What a family not written yet runs: nothing, so the final frame shows the
// new picture at once.
inline void PlaceholderEffect(TTransThread&, int32_t) {}

}  // namespace lf
