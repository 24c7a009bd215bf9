#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <expected>

#include "cli.hpp"
#include "run_error.hpp"
#include "status_line.hpp"

namespace torvanel::tools {

// One bake from a parsed command line, with logging already set up:
// converts the configuration, logs the banner, creates the output
// directory, checks and hashes the input archives, loads the Region, bakes
// every listed landblock in order and writes its files, then writes the
// manifest and prints the summary line. Any failure ends the run at once
// and is returned; the files of the landblocks baked before it stay, and no
// manifest is written. So does an interrupt (see interrupt.hpp), seen
// before the earlier manifest is removed and before each landblock and the
// manifest are written. Its progress is shown on `status_line`, if any,
// which is clear again when run() returns.
std::expected<void, RunError> run(const Cli& cli, StatusLine* status_line);

// The spread of the per-landblock placement counts of a run, for its
// summary line.
struct DistributionSummary {
  uint64_t min = 0;
  uint64_t p50 = 0;  // the count at index n / 2 once sorted: the upper middle for even n
  uint64_t max = 0;
  uint64_t total = 0;
  uint64_t nonzero_lbs = 0;

  bool operator==(const DistributionSummary&) const = default;
};

// Nothing for an empty list.
std::optional<DistributionSummary> distribution_summary(std::span<const uint64_t> counts);

}  // namespace torvanel::tools
