#include "interrupt.hpp"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace torvanel::tools {
namespace {

// Written only by the handler, read by the writer: the signal number, or 0.
volatile sig_atomic_t g_signal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

// Which of kStopSignals have the handler; set before it is installed.
bool g_handled[std::size(kStopSignals)] = {};

// The longest single sleep of a throttle. A signal that lands just before
// a sleep starts, or that another thread takes, is seen after at most this
// long.
constexpr uint64_t kSleepSliceMs = 100;

// Async-signal-safe: a flag and sigaction only. From here on the handled
// signals have their default action again, so the next one ends the
// process.
void on_stop_signal(int signal) {
  const int saved_errno = errno;
  g_signal = signal;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (g_handled[i]) ::sigaction(kStopSignals[i], &fallback, nullptr);
  }
  errno = saved_errno;
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // Both signals are held off while the handler runs, so that a second one
  // meets the default action rather than the handler's flag.
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    // A signal ignored from the start stays ignored, as a shell leaves
    // SIGINT for a job it runs in the background.
    struct sigaction inherited {};
    if (::sigaction(kStopSignals[i], nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    g_handled[i] = true;
    ::sigaction(kStopSignals[i], &action, nullptr);
  }
}

int interrupt_signal() { return g_signal; }

void sleep_unless_interrupted(uint64_t ms) {
  while (ms > 0 && interrupt_signal() == 0) {
    const uint64_t slice = std::min(ms, kSleepSliceMs);
    // nanosleep ends early (EINTR) when the handler runs on this thread;
    // the flag then ends the loop.
    struct timespec pause {};
    pause.tv_sec = static_cast<time_t>(slice / 1000);
    pause.tv_nsec = static_cast<long>(slice % 1000 * 1'000'000);
    ::nanosleep(&pause, nullptr);
    ms -= slice;
  }
}

}  // namespace torvanel::tools
