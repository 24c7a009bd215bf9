#include "torvanel/brambolt/height.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tuple>

#include "grid_point.hpp"
#include "lanes.hpp"
#include "torvanel/brambolt/terrain_cell.hpp"

// All arithmetic below is single precision, in exactly the order written:
// placements must agree bit for bit with every other baker of the world.

namespace torvanel::brambolt {
namespace {

float at(const HeightGrid& heights, int32_t column, int32_t row) {
  return heights[static_cast<size_t>(column * 9 + row)];
}

// A corner of a terrain triangle and the plane through three corners, in
// single precision or in four lanes of it: the same expressions either way,
// so that a lane holds exactly what the scalar gives.
template <class F>
struct CornerOf {
  F x, y, z;
};

template <class F>
struct PlaneOf {
  F nx, ny, nz, d;
};

// The plane through triangle (o, a, b).
template <class F>
inline PlaneOf<F> plane_through(const CornerOf<F>& o, const CornerOf<F>& a,
                                const CornerOf<F>& b) {
  F ux = a.x - o.x, uy = a.y - o.y, uz = a.z - o.z;
  F vx = b.x - o.x, vy = b.y - o.y, vz = b.z - o.z;
  F nx = uy * vz - uz * vy;
  F ny = uz * vx - ux * vz;
  F nz = ux * vy - uy * vx;
  return {nx, ny, nz, (o.x * nx + o.y * ny) + o.z * nz};
}

inline float height_on(const PlaneOf<float>& q, float x, float y) {
  return ((q.d - x * q.nx) - y * q.ny) / q.nz;
}

// The cell whose triangles hold a height query, clamped into the landblock.
struct TriangleCell {
  int32_t cx, cy;
};

inline TriangleCell triangle_cell(const GridPoint& p) {
  return {std::clamp(p.cell_x, 0, 7), std::clamp(p.cell_y, 0, 7)};
}

// A cell's corners 0 (x0, y0), 1 (x0, y1), 2 (x1, y0) and 3 (x1, y1).
std::array<CornerOf<float>, 4> cell_corners(const HeightGrid& heights, TriangleCell c) {
  const float x0 = static_cast<float>(24 * c.cx), x1 = static_cast<float>(24 * c.cx + 24);
  const float y0 = static_cast<float>(24 * c.cy), y1 = static_cast<float>(24 * c.cy + 24);
  return {{{x0, y0, at(heights, c.cx, c.cy)},
           {x0, y1, at(heights, c.cx, c.cy + 1)},
           {x1, y0, at(heights, c.cx + 1, c.cy)},
           {x1, y1, at(heights, c.cx + 1, c.cy + 1)}}};
}

// The corners of cells (cx, cy) to (cx, cy + 3), a cell to a lane: a
// column's heights lie next to each other.
std::array<CornerOf<Lanes>, 4> four_cells_corners(const HeightGrid& heights, int32_t cx,
                                                  int32_t cy) {
  auto column = [&](int32_t col, int32_t row) {
    Lanes v;
    std::memcpy(&v, &heights[static_cast<size_t>(col * 9 + row)], sizeof v);
    return v;
  };
  const Lanes x0 = splat(static_cast<float>(24 * cx)), x1 = splat(static_cast<float>(24 * cx + 24));
  const float y = static_cast<float>(24 * cy);
  const Lanes y0 = {y, y + 24.0f, y + 48.0f, y + 72.0f}, y1 = y0 + 24.0f;  // exact
  return {{{x0, y0, column(cx, cy)},
           {x0, y1, column(cx, cy + 1)},
           {x1, y0, column(cx + 1, cy)},
           {x1, y1, column(cx + 1, cy + 1)}}};
}

// A cell's triangle `kind`, 2 * second + rising, as corners o, a, b: its
// first or second triangle (the first has corners (x0, y0) and (x1, y0))
// for a falling or rising diagonal.
constexpr uint8_t kTriangles[4][3] = {{0, 1, 2}, {0, 3, 2}, {2, 1, 3}, {1, 3, 0}};

// The terms of the test of which of a cell's triangles holds a point, for
// cell cx * 8 + cy and a falling (0) or rising (1) diagonal. Each is a whole
// number far inside single precision's exact range, so that the table holds
// exactly what the test would work out each time.
struct CellSplit {
  float rise, fall;      // xa - x0 and x1 - xa, xa being x1 when rising, else x0
  float s_term, t_term;  // x0 * y1 - xa * y0 and xa * y0 - x1 * y1
};

constexpr std::array<std::array<CellSplit, 64>, 2> make_splits() {
  std::array<std::array<CellSplit, 64>, 2> splits{};
  for (int32_t rising = 0; rising < 2; ++rising) {
    for (int32_t cx = 0; cx < 8; ++cx) {
      for (int32_t cy = 0; cy < 8; ++cy) {
        const int32_t x0i = 24 * cx, x1i = 24 * cx + 24;
        const int32_t y0i = 24 * cy, y1i = 24 * cy + 24;
        const float x0 = static_cast<float>(x0i), x1 = static_cast<float>(x1i);
        const float y0 = static_cast<float>(y0i);
        const float xa = static_cast<float>(x0i + 24 * rising);
        const float x0y1 = static_cast<float>(x0i * y1i);
        const float x1y1 = static_cast<float>(x1i * y1i);
        splits[static_cast<size_t>(rising)][static_cast<size_t>(cx * 8 + cy)] = {
            xa - x0, x1 - xa, x0y1 - xa * y0, xa * y0 - x1y1};
      }
    }
  }
  return splits;
}

constexpr std::array<std::array<CellSplit, 64>, 2> kSplits = make_splits();

size_t cell_index(TriangleCell c) { return static_cast<size_t>(c.cx * 8 + c.cy); }

// The kind of the triangle of cell `c` under (x, y). Computed without a
// branch: which triangle holds a point is a coin toss that no predictor
// guesses.
inline size_t triangle_kind(TriangleCell c, bool rising, float x, float y) {
  const CellSplit& split = kSplits[size_t{rising}][cell_index(c)];
  // Barycentric coordinates of (x, y) in the first triangle; twice its
  // signed area is -576 for every cell.
  const float inv = 1.0f / -576.0f;
  float s = (y * split.rise + (split.s_term - 24.0f * x)) * inv;
  float t = (y * split.fall + (24.0f * x + split.t_term)) * inv;
  const bool second = (s < 0.0f) | (t < 0.0f) | (t > 1.0f - s);
  return 2 * size_t{second} + size_t{rising};
}

// Corner column of the cell under a bilinear or slope query, and the column
// of its far side; both 8 on the landblock's far edge. `cell` is the
// coordinate in cells, already clamped to [0, 8], or NaN: its floor is its
// truncation, and NaN reads column 0.
struct Span {
  int32_t near, far;
};

Span span_of(float cell) {
  int32_t near = cell >= 0.0f ? static_cast<int32_t>(cell) : 0;
  return {near, std::min(near, 7) + 1};
}

// The corner columns and rows of the cell whose slope a query reads.
struct SlopeCell {
  Span col, row;
};

SlopeCell slope_cell(const GridPoint& p) {
  float fx = std::max(p.cells_x, 0.0f);
  float fy = std::max(p.cells_y, 0.0f);
  return {span_of(fx > 8.0f ? 8.0f : fx), span_of(fy > 8.0f ? 8.0f : fy)};
}

float cell_slope(const HeightGrid& heights, Span col, Span row) {
  float h00 = at(heights, col.near, row.near), h10 = at(heights, col.far, row.near);
  float h01 = at(heights, col.near, row.far), h11 = at(heights, col.far, row.far);
  float gx = (((h11 - h01) + (h10 - h00)) * 0.5f) / 24.0f;
  float gy = (((h11 - h10) + (h01 - h00)) * 0.5f) / 24.0f;
  return atanf(sqrtf(gx * gx + gy * gy));
}

}  // namespace

HeightGrid vertex_heights(const dat::Region& region, const dat::CellLandblock& cell) {
  // Height codes are bytes, and the table has an entry for every byte value.
  static_assert(std::tuple_size_v<decltype(dat::Region::land_height_table)> == 256);
  static_assert(std::tuple_size_v<decltype(dat::CellLandblock::height)> ==
                std::tuple_size_v<HeightGrid>);
  HeightGrid heights{};
  for (size_t i = 0; i < heights.size(); ++i) {
    heights[i] = region.land_height_table[cell.height[i]];
  }
  return heights;
}

float triangle_plane_height_from_grid(const HeightGrid& heights, uint32_t landblock_id, float x,
                                      float y) {
  return triangle_plane_height_at(heights, landblock_id, grid_point(x, y));
}

float triangle_plane_height_at(const HeightGrid& heights, uint32_t landblock_id,
                               const GridPoint& p) {
  const TriangleCell c = triangle_cell(p);
  const bool rising =
      split_rises(landblock_id, static_cast<uint32_t>(c.cx), static_cast<uint32_t>(c.cy));
  const uint8_t* k = kTriangles[triangle_kind(c, rising, p.x, p.y)];
  const std::array<CornerOf<float>, 4> corners = cell_corners(heights, c);
  return height_on(plane_through(corners[k[0]], corners[k[1]], corners[k[2]]), p.x, p.y);
}

TrianglePlanes::TrianglePlanes(const HeightGrid& heights, uint32_t landblock_id) {
  for (uint32_t cell = 0; cell < 64; ++cell) {
    rising_ |= uint64_t{split_rises(landblock_id, cell / 8, cell % 8)} << cell;
  }
  for (int32_t cx = 0; cx < 8; ++cx) {
    for (int32_t cy = 0; cy < 8; cy += 4) {
      const std::array<CornerOf<Lanes>, 4> corners = four_cells_corners(heights, cx, cy);
      const size_t cell = static_cast<size_t>(cx * 8 + cy);
      for (size_t kind = 0; kind < 4; ++kind) {
        const uint8_t* k = kTriangles[kind];
        const PlaneOf<Lanes> q = plane_through(corners[k[0]], corners[k[1]], corners[k[2]]);
        std::memcpy(&nx_[kind][cell], &q.nx, sizeof q.nx);
        std::memcpy(&ny_[kind][cell], &q.ny, sizeof q.ny);
        std::memcpy(&nz_[kind][cell], &q.nz, sizeof q.nz);
        std::memcpy(&d_[kind][cell], &q.d, sizeof q.d);
      }
    }
  }
}

float TrianglePlanes::height_at(const GridPoint& p) const {
  const TriangleCell c = triangle_cell(p);
  const size_t cell = cell_index(c);
  const size_t kind = triangle_kind(c, (rising_ >> cell & 1) != 0, p.x, p.y);
  return height_on({nx_[kind][cell], ny_[kind][cell], nz_[kind][cell], d_[kind][cell]}, p.x, p.y);
}

float bilinear_height_from_grid(const HeightGrid& heights, float x, float y) {
  return bilinear_height_at(heights, grid_point(x, y));
}

float bilinear_height_at(const HeightGrid& heights, const GridPoint& p) {
  float fx = std::clamp(p.cells_x, 0.0f, 8.0f);
  float fy = std::clamp(p.cells_y, 0.0f, 8.0f);
  Span col = span_of(fx), row = span_of(fy);
  float tx = fx - static_cast<float>(col.near);
  float ty = fy - static_cast<float>(row.near);
  float h00 = at(heights, col.near, row.near), h10 = at(heights, col.far, row.near);
  float h01 = at(heights, col.near, row.far), h11 = at(heights, col.far, row.far);
  float a = (h00 * (1.0f - tx)) * (1.0f - ty);
  float b = (h10 * tx) * (1.0f - ty);
  float c = (h01 * (1.0f - tx)) * ty;
  float e = (h11 * tx) * ty;
  return ((a + b) + c) + e;
}

float slope_at(const HeightGrid& heights, float x, float y) {
  return slope_at(heights, grid_point(x, y));
}

float slope_at(const HeightGrid& heights, const GridPoint& p) {
  const SlopeCell cell = slope_cell(p);
  return cell_slope(heights, cell.col, cell.row);
}

float CellSlopes::at(const GridPoint& p) {
  const SlopeCell cell = slope_cell(p);
  const size_t i = static_cast<size_t>(cell.col.near * 9 + cell.row.near);
  if (!known_[i]) {
    slopes_[i] = cell_slope(heights_, cell.col, cell.row);
    known_[i] = true;
  }
  return slopes_[i];
}

}  // namespace torvanel::brambolt
