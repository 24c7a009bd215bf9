#pragma once

// A landblock-local point together with its coordinates in cells, so that
// the road test, the height and the slope taken at one point all read the
// one quotient x / 24 (and y / 24) instead of dividing again.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cell_index.hpp"
#include "torvanel/brambolt/height.hpp"

namespace torvanel::brambolt {

struct GridPoint {
  float x, y;
  float cells_x, cells_y;  // x / 24 and y / 24
  int32_t cell_x, cell_y;  // the cells that hold x and y: cell_at(cells_x), cell_at(cells_y)
};

inline GridPoint grid_point(float x, float y) {
  const float cells_x = x / 24.0f, cells_y = y / 24.0f;
  return {x, y, cells_x, cells_y, cell_at(cells_x), cell_at(cells_y)};
}

// grid_point(x, y) for a point on the landblock (0 <= x, y <= 192, or a
// NaN coordinate), computed without a branch. Any other point gets cells
// clamped into the landblock's: good only for a lookup that stays in bounds.
inline GridPoint grid_point_on_landblock(float x, float y) {
  const float cells_x = x / 24.0f, cells_y = y / 24.0f;
  auto cell = [](float cells) {
    return static_cast<int32_t>(cells >= 0.0f ? std::min(cells, 8.0f) : 0.0f);
  };
  return {x, y, cells_x, cells_y, cell(cells_x), cell(cells_y)};
}

// triangle_plane_height_from_grid, bilinear_height_from_grid and slope_at
// at a point.
float triangle_plane_height_at(const HeightGrid& heights, uint32_t landblock_id,
                               const GridPoint& p);
float bilinear_height_at(const HeightGrid& heights, const GridPoint& p);
float slope_at(const HeightGrid& heights, const GridPoint& p);

// The planes of one landblock's terrain triangles, the four a cell can
// have, all worked out when made: a height then reads the plane of the
// triangle under its point instead of building it. Keeps nothing of the
// heights.
class TrianglePlanes {
 public:
  TrianglePlanes(const HeightGrid& heights, uint32_t landblock_id);

  // triangle_plane_height_at(heights, landblock_id, p).
  float height_at(const GridPoint& p) const;

 private:
  // By triangle kind (2 * second + rising), then cell cx * 8 + cy.
  using PerTriangle = std::array<std::array<float, 64>, 4>;
  // Bit cx * 8 + cy set when that cell's diagonal rises.
  uint64_t rising_ = 0;
  PerTriangle nx_, ny_, nz_, d_;
};

// The slopes of one landblock's cells, each worked out the first time a
// point in its cell asks: slope_at is the same everywhere inside a cell.
// Holds a reference to the heights, which must outlive it.
class CellSlopes {
 public:
  explicit CellSlopes(const HeightGrid& heights) : heights_(heights) {}

  // slope_at(heights, p).
  float at(const GridPoint& p);

 private:
  const HeightGrid& heights_;
  // Indexed by the corner column and row the slope is read from, 0-8 each.
  std::array<float, 81> slopes_{};
  std::array<bool, 81> known_{};
};

}  // namespace torvanel::brambolt
