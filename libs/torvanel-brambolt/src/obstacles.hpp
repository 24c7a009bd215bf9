#pragma once

// Footprints held for the collision scan of the bake, sixteen to a block.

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
  static constexpr size_t kBlockBoxes = 16;

  // How many lanes the scan compares at once.
  enum class Width { kFour = 4, kEight = 8, kSixteen = 16 };

  struct alignas(64) Block {
    // Zeros in the lanes past the last box.
    float min_x[kBlockBoxes]{}, min_y[kBlockBoxes]{};
    float neg_max_x[kBlockBoxes]{}, neg_max_y[kBlockBoxes]{};
  };

  // Whether this processor compares `width` lanes at once (four on every
  // x86-64 processor; eight with AVX, sixteen with AVX-512), and the widest
  // it has.
  static bool available(Width width);
  static Width widest_available();

  // Room for `capacity` boxes before the first reallocation. The scan
  // compares `width` lanes at once; every width finds the same footprint.
  explicit Obstacles(size_t capacity, Width width = widest_available()) : width_(width) {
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
  Width width_;
};

}  // namespace torvanel::brambolt
