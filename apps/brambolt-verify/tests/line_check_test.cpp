/*
 * Tests check_placement_line from both sides. Lines built by bake::append_placement_line from
 * placements at the corners of float printing and landblock bounds must pass. Single edits of one
 * good line must each be rejected with a message naming the first fault. Each expected message is
 * matched as a substring, so a case fixes only the wording it lists.
 */
#include "line_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "torvanel/bake/placement_line.hpp"
#include "torvanel/brambolt/bake.hpp"

namespace torvanel::verify {
namespace {

using brambolt::Placement;

// A line in the shape the bake prints: keys in a fixed order, floats with six decimals, obj_id as
// eight upper-case hex digits. Each edited() case needs the text it replaces to occur in it, and
// the first occurrence is the one replaced.
constexpr std::string_view kGood =
    R"({"obj_id":"0x0200ABCD","x":12.500000,"y":100.000000,"z":55.250000,"qw":0.923880,)"
    R"("qx":0.000000,"qy":0.000000,"qz":0.382683,"scale":1.000000,"source_cell_x":3,)"
    R"("source_cell_y":7,"source_obj_idx":0})";

// Builds the line exactly as the bake writes it, then drops its final character, because
// check_placement_line is given the line's text without its ending.
std::string line_of(const Placement& p) {
  std::string line;
  bake::append_placement_line(line, p);
  line.pop_back();
  return line;
}

// kGood with the first `from` replaced by `to`.
std::string edited(std::string_view from, std::string_view to) {
  std::string line(kGood);
  // If `from` has drifted out of kGood, find gives npos, and std::string::replace would throw
  // out_of_range. The EXPECT names the stale case first.
  size_t at = line.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return line.replace(at, from.size(), to);
}

// Three placements cover printing corners: negative zero, a tiny negative that rounds to
// -0.000000, a rounding tie, the longest float text and UINT32_MAX. They also cover both landblock
// bounds, with 0 and 192 accepted and a value just below 192 as well.
TEST(CheckPlacementLine, AcceptsEveryLineTheBakePrints) {
  Placement edge;
  edge.obj_id = 0x1;
  edge.x = 0.0f;
  edge.y = 192.0f;
  edge.z = -0.0f;              // prints 0.000000
  edge.qz = -1.0e-7f;          // prints -0.000000
  edge.qw = 0.0078125f;        // a tie: 0.007812
  edge.scale = 3.4028235e38f;  // the longest float text
  edge.source_cell_x = 8;
  edge.source_obj_idx = UINT32_MAX;
  Placement near_edge;
  near_edge.x = std::nextafter(192.0f, 0.0f);  // 191.999985
  near_edge.y = std::numeric_limits<float>::denorm_min();
  near_edge.z = -1234.5678f;
  // Placement{} checks that the default values also print as a valid line.
  for (const Placement& p : {Placement{}, edge, near_edge}) {
    EXPECT_EQ(check_placement_line(line_of(p)), std::nullopt) << line_of(p);
  }
  EXPECT_EQ(check_placement_line(kGood), std::nullopt);
  // A qz that prints as -0.000000 is accepted, but the text -0.0 is rejected in
  // NamesTheFirstFault: the check is on the printed form, not on the value.
  EXPECT_EQ(check_placement_line(edited(R"("qz":0.382683)", R"("qz":-0.000000)")), std::nullopt);
}

TEST(CheckPlacementLine, NamesTheFirstFault) {
  struct Case {
    std::string line;
    std::string what;
  };
  // The cases cover the text of numbers (NaN, exponent, short decimals, leading zero or plus), key
  // order and stray spaces, hex case and width, cell range 0-8, overflow at 2^32, round trip
  // through float printing, finite range, landblock bounds, trailing text and truncation at each
  // point. For the round trip, 16777217 is 2^24+1, which no float holds, so the nearest prints as
  // 16777216.000000. The bounds check still rejects y = -0.000000.
  const Case cases[] = {
      {edited("12.500000", "NaN"), R"("x" must be a number with six decimals, found "NaN")"},
      {edited("55.250000", "inf"), R"("z" must be a number with six decimals, found "inf")"},
      {edited("12.500000", "1.25e+01"), R"("x" must be a number with six decimals)"},
      {edited("12.500000", "12.5"), R"("x" must be a number with six decimals, found "12.5")"},
      {edited(R"("qz":0.382683)", R"("qz":-0.0)"), R"("qz" must be a number with six decimals)"},
      {edited("12.500000", "012.500000"), R"("x" must be a number with six decimals)"},
      {edited("55.250000", "+55.250000"), R"("z" must be a number with six decimals)"},
      {edited(R"("x":12.500000,"y":100.000000)", R"("y":100.000000,"x":12.500000)"),
       R"(expected key "x", found "y")"},
      {edited(R"("x":)", R"("x": )"), R"("x" must be a number with six decimals, found " 12.5)"},
      {edited(R"(,"y":)", R"(, "y":)"), R"(expected key "y", found " \x22y\x22:100.)"},
      {edited(R"("qw")", R"(qw)"), R"(expected key "qw", found "qw:0.923880)"},
      {edited("0x0200ABCD", "0x0200abcd"), R"("obj_id" must be "0x" and eight upper-case hex)"},
      {edited("0x0200ABCD", "0x200ABCD"), R"("obj_id" must be "0x" and eight upper-case hex)"},
      {edited(R"("source_cell_x":3)", R"("source_cell_x":9)"),
       R"("source_cell_x" must be a cell index 0-8, found "9")"},
      {edited(R"("source_cell_y":7)", R"("source_cell_y":07)"), R"(must be a cell index 0-8)"},
      {edited(R"("source_obj_idx":0)", R"("source_obj_idx":4294967296)"),
       R"("source_obj_idx" must be a decimal number below 2^32)"},
      {edited("55.250000", "16777217.000000"),
       R"("z" value 16777217.000000 is not a single-precision number as the bake prints it )"
       R"((the nearest prints as 16777216.000000))"},
      {edited("12.500000", "45.000001"), R"((the nearest prints as 45.000000))"},
      {edited("55.250000", "3402823466385288598117041834845169254400.000000"),
       R"("z" value 3402823466385288598117041834845169254400.000000 is not a finite)"},
      {edited("12.500000", "192.000015"), R"("x" value 192.000015 lies outside the landblock)"},
      {edited("100.000000", "-0.000000"), R"("y" value -0.000000 lies outside the landblock)"},
      {std::string(kGood) + "\r", R"(unexpected text after "}": "\x0D")"},
      {std::string(kGood) + ",", R"(unexpected text after "}")"},
      {std::string(kGood.substr(0, kGood.size() - 1)), R"(line ends after the "source_obj_idx")"},
      {std::string(kGood.substr(0, kGood.find(R"(,"qw")"))), R"(line ends after the "z" value)"},
      {std::string(kGood.substr(0, kGood.find(R"("qw")") + 2)), R"(line ends inside key "qw")"},
      {std::string(kGood.substr(0, kGood.find(R"("qw")"))), R"(line ends before key "qw")"},
      {std::string(kGood.substr(1)), R"(expected "{" to begin the line)"},
      {"{}", R"(expected key "obj_id", found "}")"},
  };
  // ASSERT stops at a case that wrongly passes, since *what would be empty. find lets c.what be
  // any fragment of the message.
  for (const Case& c : cases) {
    std::optional<std::string> what = check_placement_line(c.line);
    ASSERT_TRUE(what.has_value()) << c.line;
    EXPECT_NE(what->find(c.what), std::string::npos) << c.line << "\n" << *what;
  }
}

}  // namespace
}  // namespace torvanel::verify
