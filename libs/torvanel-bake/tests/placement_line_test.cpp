#include "torvanel/bake/placement_line.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace torvanel::bake {
namespace {

using brambolt::Placement;

std::string line_of(const Placement& p) {
  std::string line;
  append_placement_line(line, p);
  return line;
}

// The text `value` prints as, taken from the "x" field of a line.
std::string float_text(float value) {
  Placement p;
  p.x = value;
  std::string line = line_of(p);
  size_t begin = line.find(R"("x":)") + 4;
  return line.substr(begin, line.find(R"(,"y":)") - begin);
}

TEST(PlacementLine, FloatsPrintTheirExactValueRoundedToSixDecimals) {
  struct Case {
    float value;
    std::string text;
  };
  const Case cases[] = {
      {0.0f, "0.000000"},
      {-0.0f, "0.000000"},      // the sign of zero is dropped
      {-1.0e-7f, "-0.000000"},  // but not that of a tiny negative
      {12.5f, "12.500000"},
      {-3.25f, "-3.250000"},
      {0.0078125f, "0.007812"},  // an exact tie goes to the even digit
      {0.0234375f, "0.023438"},
      {191.99999f, "191.999985"},  // the float nearest 191.99999
      {5.0e-7f, "0.000000"},       // just below the tie in binary
      {1.5e-6f, "0.000002"},
      {0.1f, "0.100000"},
      {1.0e10f, "10000000000.000000"},  // never in exponent form
      {FLT_MAX, "340282346638528859811704183484516925440.000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(float_text(c.value), c.text) << c.value;
  }
}

TEST(PlacementLine, HasEveryKeyInOrderWithoutBlanks) {
  const Placement p{0x0200ABCD, 12.5f,      100.0f, 55.25f, 0.9238795f, 0.0f,
                    -0.0f,      0.3826834f, 1.0f,   3,      7,          0};
  EXPECT_EQ(line_of(p),
            R"({"obj_id":"0x0200ABCD","x":12.500000,"y":100.000000,"z":55.250000,)"
            R"("qw":0.923880,"qx":0.000000,"qy":0.000000,"qz":0.382683,"scale":1.000000,)"
            R"("source_cell_x":3,"source_cell_y":7,"source_obj_idx":0})"
            "\n");

  // Ids are padded to eight upper-case digits; integers are plain decimals.
  const Placement q{0x1, 1, 2, 3, 4, 5, 6, 7, 8, 4294967295u, 0, 10};
  const std::string expected =
      R"({"obj_id":"0x00000001","x":1.000000,"y":2.000000,"z":3.000000,"qw":4.000000,)"
      R"("qx":5.000000,"qy":6.000000,"qz":7.000000,"scale":8.000000,)"
      R"("source_cell_x":4294967295,"source_cell_y":0,"source_obj_idx":10})"
      "\n";
  EXPECT_EQ(line_of(q), expected);

  // Lines append to what is already there.
  std::string two = "x";
  append_placement_line(two, q);
  append_placement_line(two, q);
  EXPECT_EQ(two, "x" + expected + expected);
}

// The longest line there is: every float as long as a float prints, every
// integer at its largest. Written after other text, one line or many.
TEST(PlacementLine, TheLongestLinesFitWhereverTheyAreAppended) {
  const float m = -FLT_MAX;
  const Placement p{0xFFFFFFFF, m, m, m, m, m, m, m, m, 4294967295u, 4294967295u, 4294967295u};
  const std::string f = "-340282346638528859811704183484516925440.000000";
  const std::string expected =
      R"({"obj_id":"0xFFFFFFFF","x":)" + f + R"(,"y":)" + f + R"(,"z":)" + f + R"(,"qw":)" + f +
      R"(,"qx":)" + f + R"(,"qy":)" + f + R"(,"qz":)" + f + R"(,"scale":)" + f +
      R"(,"source_cell_x":4294967295,"source_cell_y":4294967295,"source_obj_idx":4294967295})"
      "\n";
  EXPECT_EQ(line_of(p), expected);

  std::string lines(1000, 'x');
  const std::vector<Placement> many(40, p);
  append_placement_lines(lines, many);
  ASSERT_EQ(lines.size(), 1000 + 40 * expected.size());
  EXPECT_EQ(lines.substr(0, 1000), std::string(1000, 'x'));
  for (size_t i = 0; i < many.size(); ++i) {
    EXPECT_EQ(lines.substr(1000 + i * expected.size(), expected.size()), expected) << i;
  }
}

}  // namespace
}  // namespace torvanel::bake
