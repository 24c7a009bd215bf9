// The two prints of an explanation, on candidates made by hand: each fate's
// keys and only those, blockers named as the landblock lists them, and
// values that JSON cannot hold as numbers.
#include "report.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace torvanel::explain {
namespace {

using brambolt::Candidate;
using brambolt::Fate;

// This gives the non_finite candidate its non-finite z. JSON prints it as the string "inf", and
// the text print shows it bare as z=inf.
constexpr float kInf = std::numeric_limits<float>::infinity();

Explanation sample() {
  Explanation e;
  // These three fields make up the text heading, "landblock 0xA9B4 mode strict region 0x13000000".
  e.landblock = 0xA9B4;
  e.mode = brambolt::BakeMode::Strict;
  e.region_did = 0x13000000;
  // The engine was given two footprints: of buildings 1 and 3 of the list.
  e.buildings = {{1, 0x01000010}, {3, 0x02000020}};

  // The fate is left at its default, which the expected output prints as no-scene. The cell also
  // stays at its default of (0, 0), so this candidate gets its own vertex block.
  Candidate no_scene;
  no_scene.reason = brambolt::NoSceneReason::SceneMissing;
  no_scene.has_scene = true;
  no_scene.scene_id = 0x12000007;

  Candidate object;
  object.cell_x = 2;
  object.cell_y = 5;
  object.has_scene = true;
  object.scene_id = 0x1200000A;
  object.obj_id = 0x0100020C;

  // Only x and y are set, and only they print for road. A -0.0f y prints as 0.000000, not as
  // -0.000000.
  Candidate road = object;
  road.fate = Fate::Road;
  road.x = 50.5f;
  road.y = -0.0f;

  Candidate building = object;
  building.fate = Fate::Building;
  building.obj_idx = 1;
  building.x = 60;
  building.y = 130.25f;
  building.has_slope = true;
  building.slope = 0.25f;
  building.min_slope = 0;
  building.max_slope = 1.5f;
  building.z = 12.5f;
  building.heading = 1;
  building.qw = 0.877583f;
  building.qz = 0.479426f;
  building.scale = 1;
  building.footprint = {59, 129, 61, 131.5f};
  // The blocker is an index into e.buildings: entry 1 is {3, 0x02000020}, so the output shows
  // blocker_building 3 and blocker_model_id 0x02000020.
  building.blocker.building = 1;

  Candidate non_finite = building;
  non_finite.fate = Fate::NonFinite;
  non_finite.obj_idx = 2;
  non_finite.z = kInf;
  // The blocker is cleared, so this candidate prints no blocker keys while keeping every other
  // value copied from building.
  non_finite.blocker = {};

  Candidate blocked = building;
  blocked.fate = Fate::Object;
  blocked.obj_idx = 3;
  // This object blocker prints as blocker_cell_x 2, blocker_cell_y 5 and blocker_obj_idx 2, with
  // its obj_id.
  blocked.blocker = {0, 2, 5, 2, 0x0100020C};

  // The four candidates at (2, 5) come after the one at (0, 0), so the text print has exactly two
  // vertex blocks.
  e.candidates = {no_scene, road, building, non_finite, blocked};
  return e;
}

TEST(Report, JsonLinesGiveEachFateItsKeys) {
  const std::string expected =
      R"({"cell_x":0,"cell_y":0,"scene_id":"0x12000007","fate":"no-scene","reason":"scene-missing"})"
      "\n"
      R"({"cell_x":2,"cell_y":5,"scene_id":"0x1200000A","obj_idx":0,"obj_id":"0x0100020C",)"
      R"("fate":"road","x":50.500000,"y":0.000000})"
      "\n"
      R"({"cell_x":2,"cell_y":5,"scene_id":"0x1200000A","obj_idx":1,"obj_id":"0x0100020C",)"
      R"("fate":"building","x":60.000000,"y":130.250000,"slope":0.250000,"min_slope":0.000000,)"
      R"("max_slope":1.500000,"z":12.500000,"heading":1.000000,"qw":0.877583,"qz":0.479426,)"
      R"("scale":1.000000,"footprint":{"min_x":59.000000,"min_y":129.000000,"max_x":61.000000,)"
      R"("max_y":131.500000},"blocker_building":3,"blocker_model_id":"0x02000020"})"
      "\n"
      R"({"cell_x":2,"cell_y":5,"scene_id":"0x1200000A","obj_idx":2,"obj_id":"0x0100020C",)"
      R"("fate":"non-finite","x":60.000000,"y":130.250000,"slope":0.250000,"min_slope":0.000000,)"
      R"("max_slope":1.500000,"z":"inf","heading":1.000000,"qw":0.877583,"qz":0.479426,)"
      R"("scale":1.000000,"footprint":{"min_x":59.000000,"min_y":129.000000,"max_x":61.000000,)"
      R"("max_y":131.500000}})"
      "\n"
      R"({"cell_x":2,"cell_y":5,"scene_id":"0x1200000A","obj_idx":3,"obj_id":"0x0100020C",)"
      R"("fate":"object","x":60.000000,"y":130.250000,"slope":0.250000,"min_slope":0.000000,)"
      R"("max_slope":1.500000,"z":12.500000,"heading":1.000000,"qw":0.877583,"qz":0.479426,)"
      R"("scale":1.000000,"footprint":{"min_x":59.000000,"min_y":129.000000,"max_x":61.000000,)"
      R"("max_y":131.500000},"blocker_cell_x":2,"blocker_cell_y":5,"blocker_obj_idx":2,)"
      R"("blocker_obj_id":"0x0100020C"})"
      "\n"
      R"({"summary":{"no-scene":1,"frequency":0,"skip-flag":0,"outside":0,"road":1,"slope":0,)"
      R"("no-model":0,"building":1,"object":1,"non-finite":1,"placed":0}})"
      "\n";
  // The summary counts one each of no-scene, road, building, object and non-finite. The other
  // fates are printed as 0 rather than left out.
  EXPECT_EQ(format_json_lines(sample()), expected);
}

TEST(Report, TextHasABlockPerVertexAndALinePerCandidate) {
  const std::string expected =
      "landblock 0xA9B4 mode strict region 0x13000000\n"
      "vertex (0, 0) scene 0x12000007\n"
      "  no-scene scene-missing\n"
      "vertex (2, 5) scene 0x1200000A\n"
      "  obj 0 0x0100020C road x=50.500000 y=0.000000\n"
      "  obj 1 0x0100020C building x=60.000000 y=130.250000 slope=0.250000 min_slope=0.000000 "
      "max_slope=1.500000 z=12.500000 heading=1.000000 qw=0.877583 qz=0.479426 scale=1.000000 "
      "footprint=59.000000,129.000000,61.000000,131.500000 blocker_building=3 "
      "blocker_model_id=0x02000020\n"
      "  obj 2 0x0100020C non-finite x=60.000000 y=130.250000 slope=0.250000 min_slope=0.000000 "
      "max_slope=1.500000 z=inf heading=1.000000 qw=0.877583 qz=0.479426 scale=1.000000 "
      "footprint=59.000000,129.000000,61.000000,131.500000\n"
      "  obj 3 0x0100020C object x=60.000000 y=130.250000 slope=0.250000 min_slope=0.000000 "
      "max_slope=1.500000 z=12.500000 heading=1.000000 qw=0.877583 qz=0.479426 scale=1.000000 "
      "footprint=59.000000,129.000000,61.000000,131.500000 blocker_cell_x=2 blocker_cell_y=5 "
      "blocker_obj_idx=2 blocker_obj_id=0x0100020C\n"
      "summary: 5 candidates, no-scene=1 frequency=0 skip-flag=0 outside=0 road=1 slope=0 "
      "no-model=0 building=1 object=1 non-finite=1 placed=0\n";
  // The candidate total of 5 in the summary counts the no-scene line too.
  EXPECT_EQ(format_text(sample()), expected);
}

}  // namespace
}  // namespace torvanel::explain
