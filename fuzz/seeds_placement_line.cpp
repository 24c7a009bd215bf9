// Writes the seed corpus of fuzz_placement_line into the directory argv[1]:
// lines as the bake prints them, from an ordinary placement to the extremes
// of every value.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "seed_corpus.hpp"
#include "torvanel/bake/placement_line.hpp"

namespace {

using torvanel::brambolt::Placement;

// Names each line placement_line_<n> in order, without its line feed.
void add(Seeds& seeds, const Placement& p) {
  std::string line;
  torvanel::bake::append_placement_line(line, p);
  line.pop_back();
  seeds.emplace_back("placement_line_" + std::to_string(seeds.size()),
                     std::vector<uint8_t>(line.begin(), line.end()));
}

}  // namespace

int main(int argc, char** argv) {
  Seeds seeds;
  add(seeds, Placement{});
  Placement tree;
  tree.obj_id = 0x0200ABCD;
  tree.x = 12.5f;
  tree.y = 100.0f;
  tree.z = 55.25f;
  tree.qw = 0.9238795f;
  tree.qz = 0.3826834f;
  tree.source_cell_x = 3;
  tree.source_cell_y = 7;
  add(seeds, tree);
  Placement edge;
  edge.obj_id = 0xFFFFFFFF;
  edge.x = std::nextafter(192.0f, 0.0f);
  edge.y = 192.0f;
  edge.z = -1234.5678f;
  edge.qw = 0.0078125f;                                    // a tie: 0.007812
  edge.qz = -1.0e-7f;                                      // prints -0.000000
  edge.qx = std::numeric_limits<float>::denorm_min();      // prints 0.000000
  edge.scale = std::numeric_limits<float>::max();          // the longest float text
  edge.source_cell_x = 8;
  edge.source_cell_y = 8;
  edge.source_obj_idx = UINT32_MAX;
  add(seeds, edge);
  return write_seed_corpus(argc, argv, seeds);
}
