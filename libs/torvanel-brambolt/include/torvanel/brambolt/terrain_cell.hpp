#pragma once

// The bake's two decisions about one 24 x 24 cell of a landblock's terrain
// grid: which diagonal splits it into the triangles that heights are taken
// from, and whether objects standing in it are dropped as standing on a
// road.

#include <array>
#include <cstddef>
#include <cstdint>

#include "torvanel/dat/landblock.hpp"
#include "torvanel/dat/record_format.hpp"

namespace torvanel::brambolt {

// Whether cell (cx, cy), 0-7 each, of landblock `landblock_id` (column in
// bits 8-15, row in bits 0-7) is split by the diagonal from its (x0, y0)
// corner to (x1, y1); otherwise by the one from (x0, y1) to (x1, y0). The
// sign bit of a hash of the cell's global position decides, in 32-bit
// arithmetic that wraps.
constexpr bool split_rises(uint32_t landblock_id, uint32_t cx, uint32_t cy) {
  const uint32_t gx = ((landblock_id >> 8) & 0xFF) * 8 + cx;
  const uint32_t gy = (landblock_id & 0xFF) * 8 + cy;
  const uint32_t hash = (gx * 0x0CCAC033u + 0x6C1AC587u) * gy + gx * 0xBDE41C43u + 0xAE6470DBu;
  return (hash & 0x80000000u) != 0;
}

// Whether the bake drops objects standing in cell (cx, cy) as standing on a
// road. The test reads terrain word cx * 8 + cy: a stride of 8 over a grid
// stored with a stride of 9, so the word it reads is mostly not one of the
// cell's own corners. A negative cell, or one whose word would lie past the
// grid, is no road.
constexpr bool is_road_cell(const std::array<uint16_t, dat::CellLandblock::kVertices>& terrain,
                            int32_t cx, int32_t cy) {
  if (cx < 0 || cy < 0) return false;
  const int64_t word = int64_t{cx} * 8 + cy;
  return word < static_cast<int64_t>(terrain.size()) &&
         dat::is_road(terrain[static_cast<size_t>(word)]);
}

}  // namespace torvanel::brambolt
