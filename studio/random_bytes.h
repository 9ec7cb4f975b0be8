#pragma once
// Random bytes from the operating system's cryptographic generator, for the
// studio's secrets.

#include <cstdint>
#include <span>

namespace lf::studio {

// Fills `out`; throws std::runtime_error when the system gives no randomness.
void FillRandom(std::span<uint8_t> out);

}  // namespace lf::studio
