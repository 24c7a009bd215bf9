#pragma once

// Work on several threads, results taken in order on one.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "thread_priority.hpp"

namespace torvanel::tools {

// How far below the consumer the workers run, in nice steps.
inline constexpr int kWorkerNiceSteps = 10;

// Calls produce(worker, i) for every i in [0, count) and hands each result
// to consume(i, result) on the calling thread, in the order of i. `worker`
// (at most `workers`) names the thread that produces, so that it can keep
// state of its own: 0 is the calling thread, 1 to `workers` the threads
// started; produce must not touch anything another worker writes.
// consume returning false ends the run: no later result is consumed, and
// the workers stop taking new items.
//
// With one worker everything runs on the calling thread, one item after the
// other. Otherwise `workers` threads produce, at most `window` items ahead
// of the one consume waits for: at most `window` results are held at once.
// Should no thread start, the calling thread does all the work itself.
//
// The workers run at a lower priority than the calling thread: every result
// passes through it, so when the workers and it outnumber the free cores,
// an equal share of the processor would hold it back and, behind it, them.
// While the result it waits for is not ready, the calling thread makes the
// next item itself rather than sleep, if the window has room: when it waits,
// the workers are behind, and a core left idle may take long to wake (on a
// virtual machine above all) while a worker that holds the awaited item
// waits for its turn on another.
template <class Produce, class Consume>
void run_ordered(size_t count, size_t workers, size_t window, Produce&& produce,
                 Consume&& consume) {
  using Item = std::invoke_result_t<Produce&, size_t, size_t>;
  auto run_here = [&] {
    for (size_t i = 0; i < count; ++i) {
      if (!consume(i, produce(size_t{0}, i))) return;
    }
  };
  if (workers <= 1) return run_here();

  window = std::max<size_t>(window, 1);
  std::mutex mutex;
  std::condition_variable filled;  // a result was put in its slot
  std::condition_variable freed;   // a slot was emptied, or the run ends
  std::vector<std::optional<Item>> slots(window);  // item i in slot i % window
  size_t next_claim = 0;  // the next item to be made
  size_t awaited = 0;     // the item consume waits for; all before it are taken
  bool stopping = false;

  // Item i may be claimed, by a worker or the calling thread, once every
  // item up to i - window has been taken out of its slot, so a slot is
  // always empty when its item is put in.
  auto may_claim = [&] { return next_claim < count && next_claim < awaited + window; };
  // Claims the next item, makes it without the lock and puts it in its
  // slot; returns its number. Called, and returns, with the lock held.
  auto make_next = [&](size_t worker, std::unique_lock<std::mutex>& lock) {
    const size_t i = next_claim++;
    lock.unlock();
    Item item = produce(worker, i);
    lock.lock();
    slots[i % window].emplace(std::move(item));
    return i;
  };
  auto work = [&](size_t worker) {
    lower_thread_priority(kWorkerNiceSteps);
    std::unique_lock lock(mutex);
    for (;;) {
      freed.wait(lock, [&] { return stopping || next_claim >= count || may_claim(); });
      if (stopping || next_claim >= count) return;
      if (make_next(worker, lock) == awaited) filled.notify_one();
    }
  };

  std::vector<std::jthread> threads;
  threads.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    try {
      threads.emplace_back(work, w + 1);
    } catch (const std::system_error&) {
      break;  // the system will not give more threads; go on with those started
    }
  }
  if (threads.empty()) return run_here();

  for (size_t i = 0; i < count; ++i) {
    std::optional<Item> item;
    {
      std::unique_lock lock(mutex);
      while (!slots[i % window].has_value()) {
        if (may_claim()) {
          make_next(size_t{0}, lock);
        } else {
          filled.wait(lock);
        }
      }
      item = std::move(slots[i % window]);
      slots[i % window].reset();
      awaited = i + 1;
    }
    // One slot freed allows one more claim: one worker is enough. A worker
    // that is busy meanwhile sees the room before it waits again.
    freed.notify_one();
    if (!consume(i, std::move(*item))) break;
  }
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  freed.notify_all();
  // The threads are joined as `threads` goes.
}

}  // namespace torvanel::tools
