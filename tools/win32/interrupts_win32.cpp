#include <windows.h>

#include "tools/studio_run.h"

namespace lf::tools {

namespace {

std::atomic<int> g_interrupts{0};

BOOL WINAPI CountInterrupt(DWORD) {
  // Ctrl+C, Ctrl+Break and the console's closing all end the studio in
  // order: the manifest written, the launch file removed.
  g_interrupts.fetch_add(1);
  return TRUE;
}

}  // namespace

const std::atomic<int>& CountInterrupts() {
  SetConsoleCtrlHandler(CountInterrupt, TRUE);
  return g_interrupts;
}

}  // namespace lf::tools
