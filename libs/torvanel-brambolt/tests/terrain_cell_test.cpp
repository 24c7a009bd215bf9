#include "torvanel/brambolt/terrain_cell.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "torvanel/brambolt/height.hpp"

namespace torvanel::brambolt {
namespace {

// The split must be the one heights are taken from: at a cell's centre the
// triangle height is the mean of the two corners the diagonal joins.
TEST(SplitRises, AgreesWithTheTriangleHeights) {
  HeightGrid heights{};
  // Quadratic in the index: no cell's four corners lie in one plane.
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = 0.25f * static_cast<float>(i * i);
  int rising = 0, falling = 0;
  for (uint16_t lb : {0x0000, 0x0001, 0xA9B4, 0x7F80, 0xFFFF}) {
    for (uint32_t cx = 0; cx < 8; ++cx) {
      for (uint32_t cy = 0; cy < 8; ++cy) {
        auto h = [&](uint32_t c, uint32_t r) { return heights[c * 9 + r]; };
        const float x = 24.0f * static_cast<float>(cx) + 12,
                    y = 24.0f * static_cast<float>(cy) + 12;
        const float centre = triangle_plane_height_from_grid(heights, lb, x, y);
        const bool rises = split_rises(lb, cx, cy);
        const float joined =
            rises ? (h(cx, cy) + h(cx + 1, cy + 1)) / 2 : (h(cx, cy + 1) + h(cx + 1, cy)) / 2;
        const float other =
            rises ? (h(cx, cy + 1) + h(cx + 1, cy)) / 2 : (h(cx, cy) + h(cx + 1, cy + 1)) / 2;
        EXPECT_NEAR(centre, joined, 1e-3) << std::hex << lb << " " << cx << "," << cy;
        ASSERT_GT(std::abs(joined - other), 1.0f);
        (rises ? rising : falling) += 1;
      }
    }
  }
  EXPECT_GT(rising, 0);
  EXPECT_GT(falling, 0);
}

TEST(IsRoadCell, ReadsTheWordAtStrideEight) {
  struct Case {
    int32_t cx, cy;
    uint32_t road_word;
    bool road;
  };
  const Case cases[] = {
      {1, 0, 8, true},     // column 0, row 8 as a vertex
      {1, 0, 9, false},    // column 1, row 0: the cell's own corner
      {0, 0, 0, true},
      {7, 7, 63, true},
      {8, 8, 72, true},    // the far edge of the landblock
      {10, 0, 80, true},   // the grid's last word
      {10, 1, 80, false},  // past the grid
      {-1, 8, 0, false},
      {0, -1, 0, false},
  };
  for (const Case& c : cases) {
    std::array<uint16_t, dat::CellLandblock::kVertices> terrain{};
    terrain[c.road_word] = dat::terrain_word(1, 0, 0);
    EXPECT_EQ(is_road_cell(terrain, c.cx, c.cy), c.road)
        << c.cx << "," << c.cy << " road at word " << c.road_word;
  }
  // Only the road bits of the word count.
  std::array<uint16_t, dat::CellLandblock::kVertices> terrain{};
  terrain[8] = dat::terrain_word(0, 1, 0);
  EXPECT_FALSE(is_road_cell(terrain, 1, 0));
  terrain[8] = dat::terrain_word(2, 31, 31);
  EXPECT_TRUE(is_road_cell(terrain, 1, 0));
}

}  // namespace
}  // namespace torvanel::brambolt
