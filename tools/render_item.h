#pragma once
// `lumaframer render SAVER --item N`: one item's frame as the player composes it.

#include "tools/commands.h"

namespace lf::tools {

// True when `render` is asked for an item's frame rather than an effect.
bool WantsRenderItem(const Args& args);
int RunRenderItem(const Args& args);

}  // namespace lf::tools
