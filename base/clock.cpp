/*
 * Ticks are steady_clock milliseconds cut to 32 bits, so they wrap about every 49.7 days, as
 * GetTickCount does.
 */
#include "base/clock.h"

#include <chrono>
#include <thread>

namespace lf {

uint32_t SystemClock::TickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

void SystemClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One shared instance, built on first call.
SystemClock& DefaultClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace lf
