#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "manifest_diff.hpp"
#include "placement_diff.hpp"
#include "six_decimal.hpp"
#include "torvanel/bake/error.hpp"

namespace torvanel::diff {

// Two output directories to compare, A the old one and B the new one.
struct DiffOptions {
  std::filesystem::path a, b;
  // Float texts at most this far apart count as equal.
  std::optional<SixDecimal> tolerance;
};

// A landblock whose placement file differs.
struct LandblockDifference {
  enum class Kind { OnlyInA, OnlyInB, Changed };

  uint16_t landblock = 0;
  Kind kind = Kind::Changed;
  PlacementChanges changes;  // for Changed
};

// The counts of a comparison. Every landblock with a placement file on
// either side counts once: its files have the same bytes (identical),
// differ only in floats within the tolerance (within_tolerance), differ
// otherwise (different), or it has a file on one side only.
struct DiffSummary {
  ManifestComparison manifest;
  uint64_t identical = 0, within_tolerance = 0, different = 0, only_in_a = 0, only_in_b = 0;
  uint64_t added = 0, removed = 0, changed = 0;  // placements of the different landblocks

  // Whether anything differs beyond the tolerance.
  bool any() const { return !manifest.same() || different + only_in_a + only_in_b > 0; }
};

// Receives the differences as they are found.
class DiffOutput {
 public:
  virtual ~DiffOutput() = default;
  // First, once, unless the manifests are the same.
  virtual void manifest(const ManifestComparison& comparison) = 0;
  // Then each landblock that differs, in landblock order.
  virtual void landblock(const LandblockDifference& difference) = 0;
  // Last, once.
  virtual void summary(const DiffSummary& summary) = 0;
};

// Compares output directories A and B, reading only: their manifests line
// by line, then every landblock with a placement file on either side (other
// files, sidecars included, are not looked at). Files with the same bytes
// are not parsed. Fails when a directory cannot be listed or a file cannot
// be read or is malformed (naming its path and line); what was found before
// has been handed to `output` then.
bake::Result<DiffSummary> diff_output_dirs(const DiffOptions& options, DiffOutput& output);

}  // namespace torvanel::diff
