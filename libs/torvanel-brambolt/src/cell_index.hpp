#pragma once

#include <cmath>
#include <cstdint>

namespace torvanel::brambolt {

// Float to signed 32-bit integer without undefined behaviour: truncates
// toward zero, NaN gives 0, values beyond the range give its nearest end.
inline int32_t saturating_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// The index of the cell at a coordinate given in cells (a landblock-local
// coordinate divided by 24), unclamped: negative left of the landblock, 8 at
// its far edge, 0 for NaN.
inline int32_t cell_at(float cells) {
  // From zero up, within range, the floor is the truncation.
  if (cells >= 0.0f && cells < 2147483648.0f) return static_cast<int32_t>(cells);
  return saturating_i32(floorf(cells));
}

}  // namespace torvanel::brambolt
