/*
 * Fills the span from getrandom, looping because one call may return fewer bytes than were asked
 * for.
 */
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

#include "studio/random_bytes.h"

namespace lf::studio {

void FillRandom(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    // An interrupted call is retried; an error or a zero-byte return throws instead of looping on.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the system gives no random numbers");
    done += static_cast<size_t>(n);
  }
}

}  // namespace lf::studio
