// Placeholder until this family is written: its effects show the new
// picture at once through the worker's final frame.

#include "trans/effects.h"

namespace lf {

void DoLineDrop(TTransThread& thread, int32_t variant) { PlaceholderEffect(thread, variant); }
void DoBoxOut(TTransThread& thread, int32_t variant) { PlaceholderEffect(thread, variant); }
void DoBoxIn(TTransThread& thread, int32_t variant) { PlaceholderEffect(thread, variant); }
void DoSpiral(TTransThread& thread, int32_t variant) { PlaceholderEffect(thread, variant); }

}  // namespace lf
