#pragma once

#include <cstdio>

#include "diff.hpp"

namespace torvanel::diff {

// The differences as JSON Lines, one object per difference, each naming its
// "type":
//
//   {"type":"manifest","only_in":"a"}
//   {"type":"manifest","line":6,"key":"bake-mode","a":"ace-compat","b":"strict"}
//   {"type":"landblock","landblock":"0x4040","only_in":"b"}
//   {"type":"added","landblock":"0x4041","source_cell_x":3,"source_cell_y":7,
//    "source_obj_idx":0,"obj_id":"0x0200ABCD"}
//   {"type":"removed", ... as "added"}
//   {"type":"changed","landblock":"0x4041","source_cell_x":3,"source_cell_y":7,
//    "source_obj_idx":0,"values":{"z":[55.250000,55.500000]},
//    "largest_float_difference":0.250000}
//   {"type":"order","landblock":"0x4041"}
//
// ("values" gives each differing value's A and B as the lines hold them),
// then the summary, with the counts of the text output:
//
//   {"type":"summary","manifest":"same","landblocks_identical":60,
//    "landblocks_within_tolerance":0,"landblocks_different":1,
//    "landblocks_only_in_a":0,"landblocks_only_in_b":1,"objects_added":1,
//    "objects_removed":0,"objects_changed":2}
//
// with "manifest" one of "same", "different", "only_in_a", "only_in_b",
// "in_neither".
class JsonOutput : public DiffOutput {
 public:
  explicit JsonOutput(std::FILE* out) : out_(out) {}

  void manifest(const ManifestComparison& comparison) override;
  void landblock(const LandblockDifference& difference) override;
  void summary(const DiffSummary& summary) override;

 private:
  std::FILE* out_;
};

}  // namespace torvanel::diff
