#pragma once
// The trace hook: progress lines such as "Checking mark" go here and are
// discarded, unless a test or a tool has installed a sink to see them.

#include <functional>
#include <string_view>

namespace lf {

using TraceSink = std::function<void(std::string_view)>;

void Trace(std::string_view line);
// Installs a sink (an empty function restores discarding); returns the old one.
TraceSink SetTraceSink(TraceSink sink);

}  // namespace lf
