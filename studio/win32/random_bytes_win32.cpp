#include <windows.h>

#include <bcrypt.h>

#include <stdexcept>

#include "studio/random_bytes.h"

namespace lf::studio {

// Fills the span from the system's preferred generator; BCryptGenRandom returns zero on success,
// and an empty span returns before any call.
void FillRandom(std::span<uint8_t> out) {
  if (out.empty()) return;
  if (BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    throw std::runtime_error("the system gives no random numbers");
}

}  // namespace lf::studio
