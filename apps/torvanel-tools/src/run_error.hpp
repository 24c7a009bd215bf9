#pragma once

#include <cstdint>

#include "torvanel/bake/error.hpp"

namespace torvanel::tools {

// Why a bake ended without completing: its error, and the signal that
// stopped it when an interrupt did.
struct RunError {
  // Any failure of the run; implicit, so that TV_TRY passes bake errors up.
  RunError(bake::Error error) : error(std::move(error)) {}

  // "interrupted after {finished} of {listed} landblocks", from `signal`.
  static RunError interrupted(int signal, uint64_t finished, uint64_t listed);

  // 1 for a failure; for an interrupt 128 + the signal number, as a shell
  // reports a process the signal ended (130 for SIGINT, 143 for SIGTERM).
  int exit_status() const;

  bake::Error error;
  int signal = 0;  // 0 unless an interrupt stopped the run
};

}  // namespace torvanel::tools
