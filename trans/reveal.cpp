// Placeholder until this family is written: its effects show the new
// picture at once through the worker's final frame.

#include "trans/effects.h"

namespace lf {

void DoEllipse(TTransThread& thread, int32_t variant) { PlaceholderEffect(thread, variant); }
void DoPolygon(TTransThread& thread, int32_t variant) { PlaceholderEffect(thread, variant); }

}  // namespace lf
