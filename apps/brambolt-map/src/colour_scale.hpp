#pragma once

#include "raster.hpp"

namespace torvanel::map {

// The viridis colour scale at `t` from 0 (dark blue-violet) to 1 (yellow),
// interpolated linearly between nine anchors: perceptually uniform, still
// ordered in grey and readable with the common colour blindnesses. `t` is
// clamped to [0, 1]; not a number counts as 0.
Rgb viridis(double t);

}  // namespace torvanel::map
