/*
 * Checks HeadlessGuiThread, where the constructing thread acts as the GUI thread. Synchronize from
 * another thread blocks until a pump runs the call there, and it rethrows the call's exceptions to
 * the caller. Post queues work that runs in order only when pumped. The kInline handover runs
 * calls on whichever thread calls.
 */
#include "platform/headless/headless_gui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lf {
namespace {

TEST(HeadlessGuiThread, SynchronizedCallsRunOnTheGuiThreadWhenItPumps) {
  HeadlessGuiThread gui;
  std::atomic<bool> returned{false};
  std::thread::id ran_on;
  std::thread worker([&] {
    gui.Synchronize([&] { ran_on = std::this_thread::get_id(); });
    // Set only after Synchronize returns, so the pump below ends only once the call has run.
    returned = true;
  });
  gui.PumpUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(HeadlessGuiThread, ExceptionsReachTheCaller) {
  HeadlessGuiThread gui;
  std::atomic<bool> caught{false};
  std::thread worker([&] {
    try {
      gui.Synchronize([] { throw std::runtime_error("no device"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  });
  gui.PumpUntil([&] { return caught.load(); });
  worker.join();
  EXPECT_TRUE(caught);
}

TEST(HeadlessGuiThread, PostedWorkRunsInOrderWhenPumped) {
  HeadlessGuiThread gui;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) gui.Post([&order, i] { order.push_back(i); });
  });
  worker.join();
  // The worker has finished posting, but nothing runs until the GUI thread pumps.
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(gui.PumpPending(), 3u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(HeadlessGuiThread, CallsFromTheGuiThreadItselfRunAtOnce) {
  HeadlessGuiThread gui;
  int runs = 0;
  gui.Synchronize([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST(HeadlessGuiThread, PumpUntilNoticesAFlagSetElsewhere) {
  HeadlessGuiThread gui;
  std::atomic<bool> flag{false};
  std::thread worker([&] { flag = true; });
  // PumpUntil must re-check the predicate even when no work arrives, or this would never return.
  gui.PumpUntil([&] { return flag.load(); });
  worker.join();
}

TEST(HeadlessGuiThread, InlineHandoverRunsOnTheCallingThread) {
  HeadlessGuiThread gui(HeadlessGuiThread::Handover::kInline);
  std::thread::id ran_on, worker_id;
  std::thread worker([&] {
    worker_id = std::this_thread::get_id();
    gui.Synchronize([&] { ran_on = std::this_thread::get_id(); });
  });
  worker.join();
  EXPECT_EQ(ran_on, worker_id);
}

}  // namespace
}  // namespace lf
