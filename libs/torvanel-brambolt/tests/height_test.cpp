#include "torvanel/brambolt/height.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "grid_point.hpp"
#include "torvanel/writer/encode_region.hpp"

namespace torvanel::brambolt {
namespace {

// Small integer heights that no plane holds: every height computed from
// them below is exact in single precision.
float curved(int c, int r) { return static_cast<float>(c * c + 3 * r + (c * r) % 5); }

HeightGrid grid_of(float (*height)(int, int)) {
  HeightGrid g{};
  for (int c = 0; c < 9; ++c) {
    for (int r = 0; r < 9; ++r) g[static_cast<size_t>(c * 9 + r)] = height(c, r);
  }
  return g;
}

float h(const HeightGrid& g, int c, int r) { return g[static_cast<size_t>(c * 9 + r)]; }

// The branch-free grid point of a point on the landblock is the grid point:
// at the edges and cell borders (and a hair either side of them), at -0, at
// NaN, and anywhere in between.
TEST(GridPoint, OnTheLandblockIsTheGridPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> coords = {0.0f, -0.0f, 192.0f, nan, std::nextafter(192.0f, 0.0f),
                               std::nextafter(0.0f, 1.0f)};
  for (float border = 24.0f; border < 192.0f; border += 24.0f) {
    coords.insert(coords.end(), {std::nextafter(border, 0.0f), border,
                                 std::nextafter(border, 200.0f)});
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> anywhere(0.0f, 192.0f);
  for (int i = 0; i < 200; ++i) coords.push_back(anywhere(rng));

  auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  for (float x : coords) {
    for (float y : {x, 96.0f, nan}) {
      const GridPoint want = grid_point(x, y), got = grid_point_on_landblock(x, y);
      EXPECT_EQ(bits(got.cells_x), bits(want.cells_x)) << x << "," << y;
      EXPECT_EQ(bits(got.cells_y), bits(want.cells_y)) << x << "," << y;
      EXPECT_EQ(got.cell_x, want.cell_x) << x << "," << y;
      EXPECT_EQ(got.cell_y, want.cell_y) << x << "," << y;
    }
  }
}

TEST(VertexHeights, LooksEveryCodeUpInTheRegionTable) {
  dat::Region region = writer::minimal_region();  // code i -> 2 * i
  region.land_height_table[255] = -7.5f;
  dat::CellLandblock cell;
  for (size_t i = 0; i < cell.height.size(); ++i) cell.height[i] = static_cast<uint8_t>(i * 3);
  cell.height[80] = 255;

  HeightGrid heights = vertex_heights(region, cell);
  for (size_t i = 0; i < 80; ++i) EXPECT_EQ(heights[i], static_cast<float>(i * 6)) << i;
  EXPECT_EQ(heights[80], -7.5f);
}

TEST(BilinearHeight, IsTheVertexHeightAtEveryVertex) {
  HeightGrid g = grid_of(curved);
  for (int c = 0; c <= 8; ++c) {
    for (int r = 0; r <= 8; ++r) {
      EXPECT_EQ(bilinear_height_from_grid(g, 24.0f * c, 24.0f * r), h(g, c, r)) << c << "," << r;
    }
  }
}

TEST(BilinearHeight, InterpolatesInsideTheCellAndClampsOutside) {
  HeightGrid g = grid_of(curved);
  // Centre of cell (1, 2), whose corners are 9, 14 (row 2) and 13, 14 (row 3).
  EXPECT_EQ(bilinear_height_from_grid(g, 36.0f, 60.0f), (9.0f + 14.0f + 13.0f + 14.0f) / 4);
  EXPECT_EQ(bilinear_height_from_grid(g, -5.0f, -70.0f), h(g, 0, 0));
  EXPECT_EQ(bilinear_height_from_grid(g, 500.0f, 1e30f), h(g, 8, 8));
}

TEST(TrianglePlaneHeight, CellCentreLiesOnTheDiagonalTheHashPicks) {
  HeightGrid g = grid_of(curved);
  struct Case {
    uint32_t landblock;
    int cx, cy;
    bool rising;  // split from (x0, y0) to (x1, y1)
  };
  const Case cases[] = {
      {0x0000, 0, 0, true},
      {0x0000, 1, 0, false},
      {0x0000, 0, 2, true},
      {0x0100, 0, 2, false},  // the same local cell one landblock east
      {0x0000, 7, 7, false},
      {0x0100, 7, 7, false},
      {0x0100, 4, 4, true},
  };
  for (const Case& c : cases) {
    float centre = c.rising ? (h(g, c.cx, c.cy) + h(g, c.cx + 1, c.cy + 1)) / 2
                            : (h(g, c.cx, c.cy + 1) + h(g, c.cx + 1, c.cy)) / 2;
    EXPECT_EQ(triangle_plane_height_from_grid(g, c.landblock, 24.0f * c.cx + 12, 24.0f * c.cy + 12),
              centre)
        << std::hex << c.landblock << " cell " << c.cx << "," << c.cy;
  }
}

TEST(TrianglePlaneHeight, EachHalfOfTheCellIsItsOwnTrianglesPlane) {
  // Heights four times the curved ones: every value below is a whole number.
  HeightGrid g = grid_of([](int c, int r) { return 4 * curved(c, r); });
  struct Case {
    uint32_t landblock;
    int cx, cy;
    bool rising;
  };
  const Case cases[] = {{0x0000, 0, 0, true}, {0x0000, 1, 0, false}, {0x0100, 4, 4, true},
                        {0x0100, 7, 7, false}};
  for (const Case& c : cases) {
    const float h00 = h(g, c.cx, c.cy), h01 = h(g, c.cx, c.cy + 1);
    const float h10 = h(g, c.cx + 1, c.cy), h11 = h(g, c.cx + 1, c.cy + 1);
    const float x0 = 24.0f * c.cx, y0 = 24.0f * c.cy;
    struct Point {
      float u, v;  // position in the cell, in quarters of a cell
      float height;
    };
    // Two points a quarter of a cell off the diagonal on either side.
    std::vector<Point> points;
    if (c.rising) {
      points = {{3, 1, h00 + (h10 - h00) * 0.75f + (h11 - h10) * 0.25f},
                {1, 3, h00 + (h11 - h01) * 0.25f + (h01 - h00) * 0.75f}};
    } else {
      points = {{1, 1, h00 + (h10 - h00) * 0.25f + (h01 - h00) * 0.25f},
                {3, 3, h11 + (h01 - h11) * 0.25f + (h10 - h11) * 0.25f}};
    }
    for (const Point& p : points) {
      EXPECT_EQ(triangle_plane_height_from_grid(g, c.landblock, x0 + 6 * p.u, y0 + 6 * p.v),
                p.height)
          << std::hex << c.landblock << std::dec << " cell " << c.cx << "," << c.cy << " at "
          << p.u << "," << p.v;
    }
  }
}

TEST(TrianglePlaneHeight, VerticesEdgesAndPointsOutsideUseTheClampedCell) {
  HeightGrid g = grid_of(curved);
  for (int c = 0; c <= 8; ++c) {
    for (int r = 0; r <= 8; ++r) {
      EXPECT_EQ(triangle_plane_height_from_grid(g, 0xA9B4, 24.0f * c, 24.0f * r), h(g, c, r))
          << c << "," << r;
    }
  }
  // x = 192 lies on the far edge of cell column 7.
  EXPECT_EQ(triangle_plane_height_from_grid(g, 0, 192.0f, 12.0f), (h(g, 8, 0) + h(g, 8, 1)) / 2);
  EXPECT_EQ(triangle_plane_height_from_grid(g, 0, 12.0f, 192.0f), (h(g, 0, 8) + h(g, 1, 8)) / 2);

  // Negative coordinates extend the plane of cell 0: flat there, whatever
  // the rest of the landblock does.
  HeightGrid flat_corner = g;
  for (int i : {0, 1, 9, 10}) flat_corner[static_cast<size_t>(i)] = 10.0f;
  EXPECT_EQ(triangle_plane_height_from_grid(flat_corner, 0, -30.0f, -5.0f), 10.0f);
}

TEST(TrianglePlaneHeight, NanPointReadsCellZeroWithoutFault) {
  HeightGrid g = grid_of(curved);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(triangle_plane_height_from_grid(g, 0xFFFF, nan, 5.0f)));
  EXPECT_TRUE(std::isnan(bilinear_height_from_grid(g, 5.0f, nan)));
}

TEST(Slope, IsTheAngleOfTheCellsMeanGradient) {
  HeightGrid flat = grid_of([](int, int) { return 42.0f; });
  HeightGrid ramp = grid_of([](int c, int) { return 12.0f * c; });  // rises 0.5 per unit of x
  HeightGrid g = grid_of(curved);

  EXPECT_EQ(slope_at(flat, 100.0f, 37.0f), 0.0f);
  EXPECT_EQ(bilinear_height_from_grid(flat, 100.0f, 37.0f), 42.0f);
  EXPECT_EQ(slope_at(ramp, 100.0f, 37.0f), atanf(0.5f));
  EXPECT_EQ(slope_at(ramp, 0.0f, 192.0f), atanf(0.5f));
  // On the far column both sides of the cell are column 8: no x component.
  EXPECT_EQ(slope_at(ramp, 192.0f, 37.0f), 0.0f);

  // Cell (1, 2) of the curved grid, corners h00 = 9, h10 = 14, h01 = 13,
  // h11 = 14; the same anywhere in the cell.
  float gx = (((14.0f - 13.0f) + (14.0f - 9.0f)) * 0.5f) / 24.0f;
  float gy = (((14.0f - 14.0f) + (13.0f - 9.0f)) * 0.5f) / 24.0f;
  float expected = atanf(sqrtf(gx * gx + gy * gy));
  EXPECT_EQ(slope_at(g, 30.0f, 50.0f), expected);
  EXPECT_EQ(slope_at(g, 47.9f, 71.9f), expected);

  // Negative and NaN coordinates read cell 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(slope_at(g, -50.0f, -1.0f), slope_at(g, 10.0f, 10.0f));
  EXPECT_EQ(slope_at(g, nan, nan), slope_at(g, 10.0f, 10.0f));
}

TEST(CellSlopes, GiveTheSlopeAtEveryPointAskedAgainAndAgain) {
  HeightGrid g = grid_of(curved);
  g[static_cast<size_t>(5 * 9 + 6)] = std::numeric_limits<float>::quiet_NaN();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Points of one cell and of its neighbours, in an order that returns to
  // each cell, on and beyond the edges, and where a NaN height or coordinate
  // is read.
  const std::vector<std::pair<float, float>> points = {
      {30, 50},   {47.9f, 71.9f}, {48, 72},  {30, 50},      {0, 0},    {-50, -1},  {nan, nan},
      {192, 37},  {191.9f, 37},   {500, 37}, {37, 192},     {192, 192}, {inf, -inf}, {120, 130},
      {121, 140}, {100, 37},      {0, 0},    {191.9f, 37}, {130, 150}, {48, 72},   {-0.0f, 5}};
  CellSlopes slopes(g);
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [x, y] : points) {
      const float expected = slope_at(g, x, y);
      const float cached = slopes.at(grid_point(x, y));
      EXPECT_TRUE(cached == expected || (std::isnan(cached) && std::isnan(expected)))
          << x << "," << y << ": " << cached << " != " << expected;
    }
  }
}

TEST(TrianglePlanes, GiveTheHeightOfTheTriangleUnderEveryPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> height(-500.0f, 500.0f), coord(-30.0f, 222.0f);
  std::uniform_int_distribution<int> pick(0, 80), cell(0, 8), odd(0, 9);
  // Heights that round in every product, and grids with a NaN, an infinity,
  // a huge or a tiny height, a negative zero in it.
  const std::vector<float> odd_heights = {nan, inf, -inf, big, -big, 1e-30f, -0.0f, 0.0f};
  for (int round = 0; round < 40; ++round) {
    HeightGrid g;
    for (float& v : g) v = height(rng);
    for (int k = round % 4; k > 0; --k) {
      g[static_cast<size_t>(pick(rng))] = odd_heights[static_cast<size_t>(odd(rng)) % 8];
    }
    const uint32_t landblock_id = static_cast<uint32_t>(rng()) & 0xFFFF;
    std::vector<std::pair<float, float>> points = {
        {nan, nan}, {nan, 30}, {inf, -inf}, {-0.0f, 0}, {192, 192}, {500, -7}, {191.99f, 0.01f}};
    for (int i = 0; i < 200; ++i) points.push_back({coord(rng), coord(rng)});
    // Vertices, and points on either diagonal of a cell, where the two
    // triangles meet.
    for (int i = 0; i < 40; ++i) {
      const float x = 24.0f * static_cast<float>(cell(rng));
      const float y = 24.0f * static_cast<float>(cell(rng));
      const float along = std::uniform_real_distribution<float>(0.0f, 24.0f)(rng);
      points.insert(points.end(), {{x, y}, {x + along, y + along}, {x + along, y + 24.0f - along}});
    }
    const TrianglePlanes planes(g, landblock_id);
    for (const auto& [x, y] : points) {
      const float expected = triangle_plane_height_from_grid(g, landblock_id, x, y);
      const float got = planes.height_at(grid_point(x, y));
      EXPECT_TRUE(std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(expected) ||
                  (std::isnan(got) && std::isnan(expected)))
          << "landblock " << landblock_id << " at " << x << "," << y << ": " << got
          << " != " << expected;
    }
  }
}

}  // namespace
}  // namespace torvanel::brambolt
