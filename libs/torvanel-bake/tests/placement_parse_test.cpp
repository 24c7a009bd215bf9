/*
 * Round-trips placements through append_placement_line and parse_placement_line. It checks the
 * Placement read back, and checks that the parser's value texts are views into the given line, one
 * per kPlacementKeys entry in key order. It also covers how "-0.000000" reads back and what
 * printing the result again gives.
 */
#include "torvanel/bake/placement_parse.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "torvanel/bake/placement_line.hpp"

namespace torvanel::bake {
namespace {

using brambolt::Placement;

// The trailing line feed is dropped because the parser is handed a single line without it.
std::string line_of(const Placement& p) {
  std::string line;
  append_placement_line(line, p);
  line.pop_back();
  return line;
}

TEST(ParsePlacementLine, ReadsBackWhatTheBakePrints) {
  // Values whose six-decimal text denotes them exactly, so that they read
  // back with the same bits.
  Placement tree;
  tree.obj_id = 0x0200ABCD;
  tree.x = 12.5f;
  tree.y = std::nextafter(192.0f, 0.0f);  // 191.999985
  tree.z = -1234.5f;
  tree.qw = 0.5f;
  tree.qz = -0.75f;
  // FLT_MAX prints as a 39-digit whole number, so its six-decimal text is still exact.
  tree.scale = std::numeric_limits<float>::max();
  tree.source_cell_x = 8;
  tree.source_cell_y = 3;
  // UINT32_MAX checks the widest integer field at its largest.
  tree.source_obj_idx = UINT32_MAX;
  for (const Placement& p : {Placement{}, tree}) {
    const std::string line = line_of(p);
    auto parsed = parse_placement_line(line);
    ASSERT_TRUE(parsed.has_value()) << line << "\n" << parsed.error();
    EXPECT_EQ(parsed->placement, p) << line;
    // The value texts are the very slices of the line between its keys.
    std::string rebuilt = "{";
    for (size_t i = 0; i < kPlacementKeys.size(); ++i) {
      rebuilt += fmt::format("{}\"{}\":{}", i == 0 ? "" : ",", kPlacementKeys[i], parsed->values[i]);
      // These bounds show each value points inside line, so the views stay valid only as long as
      // line does.
      EXPECT_GE(parsed->values[i].data(), line.data());
      EXPECT_LE(parsed->values[i].data() + parsed->values[i].size(), line.data() + line.size());
    }
    EXPECT_EQ(rebuilt + "}", line);
  }
}

TEST(ParsePlacementLine, MinusZeroStandsForATinyNegativeValue) {
  Placement p;
  p.qz = -1.0e-7f;
  p.qx = -0.0f;
  const std::string line = line_of(p);
  ASSERT_NE(line.find(R"("qz":-0.000000)"), std::string::npos) << line;
  auto parsed = parse_placement_line(line);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  // A printed "-0.000000" reads as the smallest negative denormal, which keeps the sign so that
  // printing again gives "-0.000000". A -0.0 field prints as 0.000000 and reads back as positive
  // zero.
  EXPECT_EQ(parsed->placement.qz, -std::numeric_limits<float>::denorm_min());
  EXPECT_FALSE(std::signbit(parsed->placement.qx));  // printed 0.000000
  EXPECT_EQ(line_of(parsed->placement), line);
}

}  // namespace
}  // namespace torvanel::bake
