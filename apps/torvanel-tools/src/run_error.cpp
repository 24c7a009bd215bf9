/*
 * Builds the error for a run stopped by a signal and maps errors to process exit statuses.
 */
#include "run_error.hpp"

#include <fmt/format.h>

namespace torvanel::tools {

RunError RunError::interrupted(int signal, uint64_t finished, uint64_t listed) {
  RunError stopped(bake::Error::msg(
      fmt::format("interrupted after {} of {} landblocks", finished, listed)));
  stopped.signal = signal;
  return stopped;
}

// For example, SIGINT (2) gives 130, SIGTERM (15) gives 143, and an error with no signal gives 1.
int RunError::exit_status() const { return signal == 0 ? 1 : 128 + signal; }

}  // namespace torvanel::tools
