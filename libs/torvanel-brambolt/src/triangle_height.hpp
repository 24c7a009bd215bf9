#pragma once

#include <cstdint>

#include "torvanel/brambolt/height.hpp"

namespace torvanel::brambolt {

// triangle_plane_height_from_grid for a caller that already holds the cell
// of (x, y): cell_x == cell_of(x) and cell_y == cell_of(y).
float triangle_plane_height_in_cell(const HeightGrid& heights, uint32_t landblock_id,
                                    int32_t cell_x, int32_t cell_y, float x, float y);

}  // namespace torvanel::brambolt
