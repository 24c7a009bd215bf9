// Work spread over threads comes back in order, once per item, never more
// than a window ahead, and stops when the consumer says so.
#include "ordered_pipeline.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace torvanel::tools {
namespace {

// Items finish out of order: every third one takes a little longer.
void jitter(size_t i) {
  if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
}

TEST(OrderedPipeline, ConsumesEveryItemOnceInOrderWithinTheWindow) {
  struct Case {
    size_t count, workers, window;
  };
  const Case cases[] = {{0, 4, 8},   {1, 4, 8},    {100, 1, 1}, {100, 2, 1},
                        {100, 2, 3}, {200, 8, 32}, {50, 16, 4}};
  for (const Case& c : cases) {
    std::atomic<size_t> consumed{0};
    std::atomic<bool> beyond_window{false};
    std::mutex produced_mutex;
    std::multiset<size_t> produced;
    std::vector<size_t> order;
    std::set<std::thread::id> producers;
    std::map<size_t, std::set<std::thread::id>> threads_of_worker;
    run_ordered(
        c.count, c.workers, c.window,
        [&](size_t worker, size_t i) {
          // Held: at most `window` results, besides the one being consumed.
          if (i > consumed.load() + c.window) beyond_window = true;
          jitter(i);
          std::lock_guard lock(produced_mutex);
          produced.insert(i);
          producers.insert(std::this_thread::get_id());
          threads_of_worker[worker].insert(std::this_thread::get_id());
          EXPECT_LE(worker, c.workers);
          return i * 10;
        },
        [&](size_t i, size_t value) {
          EXPECT_EQ(value, i * 10);
          order.push_back(i);
          consumed = i + 1;
          return true;
        });
    std::vector<size_t> expected(c.count);
    for (size_t i = 0; i < c.count; ++i) expected[i] = i;
    EXPECT_EQ(order, expected) << c.count << " items, " << c.workers << " workers";
    EXPECT_EQ(produced, std::multiset<size_t>(expected.begin(), expected.end()));
    EXPECT_FALSE(beyond_window) << c.workers << " workers, window " << c.window;
    if (c.workers == 1 && c.count > 0) {
      EXPECT_EQ(producers, std::set<std::thread::id>{std::this_thread::get_id()});
    }
    // Each worker number is one thread's own, and 0 is the calling thread's.
    for (const auto& [worker, threads] : threads_of_worker) {
      EXPECT_EQ(threads.size(), 1u) << "worker " << worker;
      EXPECT_EQ(worker == 0, threads.count(std::this_thread::get_id()) == 1) << "worker " << worker;
    }
  }
}

TEST(OrderedPipeline, StopsWhenTheConsumerSaysSo) {
  for (size_t workers : {1, 2, 8}) {
    constexpr size_t kWindow = 4;
    constexpr size_t kStopAt = 10;
    std::atomic<size_t> highest_produced{0};
    std::vector<size_t> order;
    run_ordered(
        1000, workers, kWindow,
        [&](size_t, size_t i) {
          size_t seen = highest_produced.load();
          while (i > seen && !highest_produced.compare_exchange_weak(seen, i)) {
          }
          jitter(i);
          return i;
        },
        [&](size_t i, size_t) {
          order.push_back(i);
          return i != kStopAt;
        });
    EXPECT_EQ(order.size(), kStopAt + 1) << workers;
    EXPECT_EQ(order.back(), kStopAt) << workers;
    // Nothing beyond the window of the item that stopped the run.
    EXPECT_LE(highest_produced.load(), kStopAt + kWindow) << workers;
  }
}

int own_nice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

// The consumer keeps its priority, also for the items it makes itself, and
// the worker threads yield to it; with one worker everything runs on the
// calling thread at its own priority.
TEST(OrderedPipeline, WorkersRunBelowTheConsumer) {
  const int caller = own_nice();
  for (size_t workers : {1, 3}) {
    struct Made {
      size_t worker;
      int nice;
    };
    std::vector<Made> made;
    run_ordered(
        12, workers, 4, [](size_t worker, size_t) { return Made{worker, own_nice()}; },
        [&](size_t, Made m) {
          EXPECT_EQ(own_nice(), caller);
          made.push_back(m);
          return true;
        });
    for (const Made& m : made) {
      const int expected = m.worker == 0 ? caller : std::min(caller + kWorkerNiceSteps, 19);
      EXPECT_EQ(m.nice, expected) << workers << " workers, worker " << m.worker;
    }
  }
  EXPECT_EQ(own_nice(), caller);
}

// While the workers are stuck, the calling thread makes the items itself:
// here no worker thread finishes an item until the calling thread has made
// one, and the run still ends. (A run that relied on the workers alone would
// wait for as long as the workers do.)
TEST(OrderedPipeline, TheConsumerMakesItemsWhileTheWorkersAreBehind) {
  std::atomic<size_t> made_by_caller{0};
  std::mutex mutex;
  std::condition_variable caller_made;
  std::vector<size_t> order;
  run_ordered(
      20, 2, 4,
      [&](size_t worker, size_t i) {
        if (worker == 0) {
          {
            std::lock_guard lock(mutex);
            ++made_by_caller;
          }
          caller_made.notify_all();
        } else {
          std::unique_lock lock(mutex);
          // Bounded, so that a fault fails the test instead of hanging it.
          caller_made.wait_for(lock, std::chrono::seconds(20),
                               [&] { return made_by_caller.load() > 0; });
        }
        return i;
      },
      [&](size_t i, size_t value) {
        EXPECT_EQ(value, i);
        order.push_back(i);
        return true;
      });
  EXPECT_GT(made_by_caller.load(), 0u);
  EXPECT_EQ(order.size(), 20u);
}

// Results that own memory are moved through, not copied or leaked.
TEST(OrderedPipeline, HandsOverMoveOnlyResults) {
  std::vector<int> seen;
  run_ordered(
      30, 3, 5, [](size_t, size_t i) { return std::make_unique<int>(static_cast<int>(i)); },
      [&](size_t, std::unique_ptr<int> value) {
        seen.push_back(*value);
        return true;
      });
  ASSERT_EQ(seen.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(seen[i], i);
}

}  // namespace
}  // namespace torvanel::tools
