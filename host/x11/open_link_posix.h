#pragma once
// Opening a web address on a Linux desktop: xdg-open, started without a
// shell and without waiting for it.

#include <string_view>

namespace lf {

// Hands `address` to xdg-open (found on PATH) when it passes
// IsOpenableWebAddress; false when it does not or no process could be
// started. The opener runs detached: it is never waited for and never left
// behind as a zombie.
bool OpenWebAddressPosix(std::string_view address);

}  // namespace lf
