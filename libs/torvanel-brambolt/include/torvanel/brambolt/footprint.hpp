#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "torvanel/common/math.hpp"

namespace torvanel::brambolt {

// An axis-aligned box in landblock-local units. Boxes that only touch
// overlap.
struct Footprint {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;

  bool operator==(const Footprint&) const = default;
};

// A model's vertices as its footprints see them: x and y, in two arrays.
// The vertices that can bound a footprint come first, the outline; the
// others lie so far inside it that at a scale in [kMinOutlineScale,
// kMaxOutlineScale] no heading lets rounding carry one of them past the
// outline's extremes. A model with a non-finite or extreme coordinate has
// every vertex in its outline.
class FootprintShape {
 public:
  static constexpr float kMinOutlineScale = 0x1p-20f;
  static constexpr float kMaxOutlineScale = 0x1p20f;

  FootprintShape() = default;
  explicit FootprintShape(std::span<const common::Vector3> vertices);

  size_t size() const { return x_.size(); }
  // The vertices a footprint at `scale` must look at: the first ones.
  size_t bounding_count(float scale) const {
    const bool outline_suffices = scale >= kMinOutlineScale && scale <= kMaxOutlineScale;
    return outline_suffices ? outline_ : x_.size();
  }
  const float* x() const { return x_.data(); }
  const float* y() const { return y_.data(); }

 private:
  std::vector<float> x_, y_;
  size_t outline_ = 0;
};

// The box around the shape's vertices scaled by `scale`, turned by the
// heading whose sine and cosine are given, and moved to (x, y). An empty
// shape, or one of NaN vertices only, gives the inverted box (+inf, +inf,
// -inf, -inf), which overlaps nothing.
Footprint place_footprint(const FootprintShape& shape, float scale, float sin_h, float cos_h,
                          float x, float y);

}  // namespace torvanel::brambolt
