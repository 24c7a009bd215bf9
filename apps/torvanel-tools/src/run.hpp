#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "cli.hpp"
#include "torvanel/bake/error.hpp"

namespace torvanel::tools {

// One bake from a parsed command line, with logging already set up:
// converts the configuration, logs the banner, creates the output
// directory, checks and hashes the input archives, loads the Region, bakes
// every listed landblock in order and writes its files, then writes the
// manifest and prints the summary line. Any failure ends the run at once
// and is returned; the files of the landblocks baked before it stay, and no
// manifest is written.
bake::Result<void> run(const Cli& cli);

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
