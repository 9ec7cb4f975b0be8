/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that only increments an atomic counter, and
 * returns that counter for callers to poll.
 */
#include <csignal>

#include "tools/studio_run.h"

namespace lf::tools {

namespace {

std::atomic<int> g_interrupts{0};

extern "C" void CountInterrupt(int) { g_interrupts.fetch_add(1); }

}  // namespace

const std::atomic<int>& CountInterrupts() {
  struct sigaction action {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  return g_interrupts;
}

}  // namespace lf::tools
