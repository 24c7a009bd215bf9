#pragma once

// Footprints held for the collision scan of the bake, eight to a block.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "torvanel/brambolt/footprint.hpp"

namespace torvanel::brambolt {

inline constexpr float kInf = std::numeric_limits<float>::infinity();

// The footprints a candidate must not overlap, in the order they were
// added. Boxes a and b are apart when b.min_x > a.max_x, b.min_y > a.max_y,
// a.min_x > b.max_x or a.min_y > b.max_y; boxes that only touch overlap.
// Each block holds eight boxes component by component, with the maxima
// negated so that all four tests compare the same way round; negation is
// exact, and a NaN stays a NaN that compares false.
class Obstacles {
 public:
  static constexpr size_t kBlockBoxes = 8;

  struct alignas(32) Block {
    // Zeros in the lanes past the last box.
    float min_x[kBlockBoxes]{}, min_y[kBlockBoxes]{};
    float neg_max_x[kBlockBoxes]{}, neg_max_y[kBlockBoxes]{};
  };

  // Whether this processor compares eight lanes at once.
  static bool eight_lanes_available();

  // Room for `capacity` boxes before the first reallocation. The scan
  // compares eight lanes at once when `eight_lanes`, else four at a time;
  // either finds the same footprint.
  explicit Obstacles(size_t capacity, bool eight_lanes = eight_lanes_available())
      : eight_lanes_(eight_lanes) {
    blocks_.reserve(capacity / kBlockBoxes + 1);
  }

  void add(const Footprint& f) {
    const size_t lane = count_ % kBlockBoxes;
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
  size_t first_overlap(const Footprint& box) const;

 private:
  std::vector<Block> blocks_;
  size_t count_ = 0;
  bool eight_lanes_;
};

}  // namespace torvanel::brambolt
