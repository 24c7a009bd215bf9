#pragma once

#include <array>
#include <cstdint>

#include "torvanel/brambolt/terrain_cell.hpp"
#include "torvanel/dat/record_format.hpp"

// What the picture needs to know about the terrain grid beyond heights: the
// bake's own tests, so that the picture shows road cells and triangle
// splits exactly as the bake makes them.

namespace torvanel::preview {

using TerrainWords = std::array<uint16_t, 81>;

// Whether the terrain word carries road bits.
using dat::is_road;
// Whether the bake drops objects standing in cell (cx, cy), 0-7 each.
using brambolt::is_road_cell;
// Which diagonal splits cell (cx, cy) of a landblock.
using brambolt::split_rises;

}  // namespace torvanel::preview
