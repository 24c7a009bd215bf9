#include "obstacles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace torvanel::brambolt {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The first box of `boxes` that `query` overlaps, tested one by one as the
// rule reads: apart when one box's minimum exceeds the other's maximum.
size_t first_overlap_by_scan(const std::vector<Footprint>& boxes, const Footprint& query) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Footprint& b = boxes[i];
    const bool apart = b.min_x > query.max_x || b.min_y > query.max_y ||
                       query.min_x > b.max_x || query.min_y > b.max_y;
    if (!apart) return i;
  }
  return boxes.size();
}

Obstacles holding(const std::vector<Footprint>& boxes, Obstacles::Width width) {
  Obstacles obstacles(boxes.size(), width);
  for (const Footprint& b : boxes) obstacles.add(b);
  return obstacles;
}

// Each test runs with the scan of four lanes at a time and, where the
// processor has them, with the scans of eight and of sixteen at once.
class ObstaclesTest : public testing::TestWithParam<Obstacles::Width> {
 protected:
  void SetUp() override {
    if (!Obstacles::available(GetParam())) GTEST_SKIP() << "not this many lanes here";
  }
};

TEST_P(ObstaclesTest, FirstOverlapInTheOrderAdded) {
  // Boxes away from the origin, then the query boxes, some of them around
  // the origin: a block's lanes past the last box must never count.
  const std::vector<Footprint> held = {
      {10, 10, 20, 20},  {30, 10, 40, 20},        {15, 15, 35, 18},  {50, 50, 60, 60},
      {-5, 40, 2, 45},   {kNan, 70, 80, 75},      {kInf, kInf, -kInf, -kInf},
      {90, 90, 80, 100},  // inverted in x: overlaps what spans [80, 90]
      {-kInf, 120, kInf, 121},
  };
  struct Case {
    Footprint query;
    size_t expected;
  };
  const Case cases[] = {
      {{20, 20, 25, 25}, 0},           // touches the first at a corner
      {{20.5f, 16, 29, 17}, 2},        // between the first two, inside the third
      {{40, 5, 45, 10}, 1},            // touches the second's corner
      {{-1, -1, 1, 1}, held.size()},   // the origin: nothing there
      {{0, 0, 0, 0}, held.size()},
      {{61, 61, 62, 62}, held.size()},
      {{60, 60, 61, 61}, 3},
      {{0, 44, 1, 50}, 4},
      {{0, 70, 1, 71}, 5},             // the NaN side of box 5 never sets it apart
      {{79, 95, 91, 96}, 7},
      {{85, 95, 86, 96}, held.size()}, // inside [80, 90] but not spanning it
      {{-1e30f, 120.5f, -1e30f, 120.5f}, 8},
      {{kNan, 0, 5, 50}, 4},           // a NaN query meets what its other sides allow
      {{kNan, kNan, kNan, kNan}, 0},
      {{-kInf, -kInf, kInf, kInf}, 0},
      {{kInf, kInf, -kInf, -kInf}, held.size()},
  };
  for (const Case& c : cases) ASSERT_EQ(first_overlap_by_scan(held, c.query), c.expected);
  for (size_t n = 0; n <= held.size(); ++n) {
    const std::vector<Footprint> prefix(held.begin(), held.begin() + static_cast<ptrdiff_t>(n));
    const Obstacles obstacles = holding(prefix, GetParam());
    ASSERT_EQ(obstacles.size(), n);
    for (const Case& c : cases) {
      const size_t expected = c.expected < n ? c.expected : first_overlap_by_scan(prefix, c.query);
      EXPECT_EQ(obstacles.first_overlap(c.query), expected)
          << n << " boxes, query " << c.query.min_x << "," << c.query.min_y << " "
          << c.query.max_x << "," << c.query.max_y;
      EXPECT_EQ(obstacles.overlaps(c.query), expected < n);
    }
  }
}

TEST_P(ObstaclesTest, AgreesWithAScanOnRandomBoxes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20, 212), extent(0, 12), tall(0, 80);
  std::uniform_int_distribution<int> kind(0, 19);
  // Mostly small boxes, some reaching over several rows of the landblock,
  // inverted, endless or with a NaN side.
  auto box = [&] {
    const float x = coord(rng), y = coord(rng);
    switch (kind(rng)) {
      case 0: return Footprint{x, y, x + extent(rng), y + tall(rng)};
      case 1: return Footprint{x, y + extent(rng), x + extent(rng), y};
      case 2: return Footprint{x, -kInf, x + extent(rng), y};
      case 3: return Footprint{x, y, x + extent(rng), kInf};
      case 4: return Footprint{x, kNan, x + extent(rng), y};
      case 5: return Footprint{x, y, kNan, y + extent(rng)};
      default: return Footprint{x, y, x + extent(rng), y + extent(rng)};
    }
  };
  for (int landblock = 0; landblock < 50; ++landblock) {
    std::vector<Footprint> held;
    Obstacles obstacles(8, GetParam());
    for (int i = 0; i < 150; ++i) {
      const Footprint query = box();
      const size_t first = first_overlap_by_scan(held, query);
      ASSERT_EQ(obstacles.first_overlap(query), first);
      ASSERT_EQ(obstacles.overlaps(query), first < held.size())
          << query.min_x << "," << query.min_y << " " << query.max_x << "," << query.max_y;
      // Boxes are kept whether they overlap or not, so that many do; but a
      // box with a NaN side overlaps everything, and only every tenth stays.
      const bool nan_side = std::isnan(query.min_x + query.min_y + query.max_x + query.max_y);
      if (nan_side && i % 10 != 0) continue;
      obstacles.add(query);
      held.push_back(query);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, ObstaclesTest,
                         testing::Values(Obstacles::Width::kFour, Obstacles::Width::kEight,
                                         Obstacles::Width::kSixteen),
                         [](const testing::TestParamInfo<Obstacles::Width>& info) {
                           return std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace torvanel::brambolt
