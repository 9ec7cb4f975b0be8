#pragma once
// What the page builds its controls from, taken from the tables the player
// and `pack` use: the effects by family, the thirteen settings with the
// configuration dialog's labels, ranges and rules, the pages that can be
// hidden, and the words of the manifest for size modes, caption positions
// and styles, gradient styles and picture modes.

#include "studio/json_doc.h"

namespace lf::studio {

Json CatalogueJson();

}  // namespace lf::studio
