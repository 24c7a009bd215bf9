#pragma once

#include <cstdio>

#include "diff.hpp"

namespace torvanel::diff {

// The differences as lines for people:
//
//   bake-source.sha256:6: bake-mode: "ace-compat" in A, "strict" in B
//   bake-source.sha256: only in A
//   0x4040.scenery.jsonl: only in B
//   0x4041.scenery.jsonl: 1 added, 0 removed, 2 changed (obj_id, z; largest float difference 0.250000)
//
// (", order differs" ends the line of a landblock whose common placements
// come in another order), then the summary:
//
//   manifest same; landblocks 60 identical, 0 within tolerance, 1 different, 0 only in A,
//   1 only in B; objects 1 added, 0 removed, 2 changed
//
// on one line. The manifest is "same", "different", "only in A", "only in
// B" or "in neither".
class TextOutput : public DiffOutput {
 public:
  explicit TextOutput(std::FILE* out) : out_(out) {}

  void manifest(const ManifestComparison& comparison) override;
  void landblock(const LandblockDifference& difference) override;
  void summary(const DiffSummary& summary) override;

 private:
  std::FILE* out_;
};

}  // namespace torvanel::diff
