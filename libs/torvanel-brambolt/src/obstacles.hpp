#pragma once

// Footprints held for the collision scan of the bake, four to a block.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "lanes.hpp"
#include "torvanel/brambolt/footprint.hpp"

namespace torvanel::brambolt {

inline constexpr float kInf = std::numeric_limits<float>::infinity();

// The footprints a candidate must not overlap, in the order they were
// added. Boxes a and b are apart when b.min_x > a.max_x, b.min_y > a.max_y,
// a.min_x > b.max_x or a.min_y > b.max_y; boxes that only touch overlap.
// Each block holds four boxes component by component, with the maxima
// negated so that all four tests compare the same way round; negation is
// exact, and a NaN stays a NaN that compares false.
class Obstacles {
 public:
  explicit Obstacles(size_t capacity) { blocks_.reserve(capacity / 4 + 1); }

  void add(const Footprint& f) {
    const size_t lane = count_ % 4;
    if (lane == 0) blocks_.emplace_back();
    Block& b = blocks_.back();
    b.min_x[lane] = f.min_x;
    b.min_y[lane] = f.min_y;
    b.neg_max_x[lane] = -f.max_x;
    b.neg_max_y[lane] = -f.max_y;
    ++count_;
  }

  size_t size() const { return count_; }

  bool overlaps(const Footprint& box) const { return first_overlap(box) < count_; }

  // The index, in the order added, of the first footprint that `box`
  // overlaps; size() when there is none.
  size_t first_overlap(const Footprint& box) const {
    const Lanes max_x = splat(box.max_x), max_y = splat(box.max_y);
    const Lanes neg_min_x = splat(-box.min_x), neg_min_y = splat(-box.min_y);
    for (size_t i = 0; i < blocks_.size(); ++i) {
      const Block& b = blocks_[i];
      const LaneMask apart = (b.min_x > max_x) | (b.min_y > max_y) | (b.neg_max_x > neg_min_x) |
                             (b.neg_max_y > neg_min_y);
      const unsigned apart_lanes = lane_bits(apart);
      if (apart_lanes != 0xF) {
        // Only the last block has lanes past the last box, and they all hold
        // the same zero box: a hit in them is first at index size(), which
        // reads as no overlap.
        return 4 * i + static_cast<size_t>(std::countr_one(apart_lanes));
      }
    }
    return count_;
  }

 private:
  struct Block {
    Lanes min_x{}, min_y{}, neg_max_x{}, neg_max_y{};  // zeros in unused lanes
  };

  std::vector<Block> blocks_;
  size_t count_ = 0;
};

}  // namespace torvanel::brambolt
