/*
 * One process-wide sink sits behind a mutex, and Trace calls it while holding the lock, so a sink
 * that traces or replaces itself would deadlock.
 */
#include "base/trace.h"

#include <mutex>
#include <utility>

namespace lf {
namespace {
std::mutex g_mutex;
TraceSink g_sink;
}  // namespace

void Trace(std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (g_sink) g_sink(line);
}

TraceSink SetTraceSink(TraceSink sink) {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_sink, std::move(sink));
}

}  // namespace lf
