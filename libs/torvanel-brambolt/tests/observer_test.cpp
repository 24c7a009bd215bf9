/*
 * Tests the bake's observer, the callback that receives each candidate object with the fate the
 * engine gave it. One test checks the printed names of fates and reasons. Another builds a fresh
 * fixture Landblock for each fate, runs an observed bake, finds the one candidate for the vertex
 * and object under test, and compares every field. A third checks any observed bake as a whole:
 * its placements must equal the plain bake's, candidates must follow vertex then object order, and
 * each blocker must be the first footprint the blocked candidate meets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "landblock_fixture.hpp"
#include "torvanel/brambolt/bake.hpp"
#include "torvanel/brambolt/candidate.hpp"
#include "torvanel/brambolt/height.hpp"

// The expected candidates name the fields that matter and leave the others
// at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace torvanel::brambolt {

// GoogleTest finds this overload by argument lookup and uses it to print failed comparisons of
// Candidate. Floats print in hexfloat, so values that differ only in their last bits still look
// different; the reason is added only for NoScene candidates.
void PrintTo(const Candidate& c, std::ostream* os) {
  *os << fate_name(c.fate) << " cell " << c.cell_x << "," << c.cell_y << std::hex << " scene "
      << c.has_scene << ":0x" << c.scene_id << std::dec << " obj " << c.obj_idx << std::hex << ":0x"
      << c.obj_id << std::hexfloat << " at " << c.x << "," << c.y << "," << c.z << " slope "
      << c.has_slope << ":" << c.slope << " [" << c.min_slope << "," << c.max_slope << "] heading "
      << c.heading << " q " << c.qw << "," << c.qz << " scale " << c.scale << " box "
      << c.footprint.min_x << "," << c.footprint.min_y << "," << c.footprint.max_x << ","
      << c.footprint.max_y << std::dec << " blocker " << c.blocker.building << " / "
      << c.blocker.cell_x << "," << c.blocker.cell_y << "," << c.blocker.obj_idx;
  if (c.fate == Fate::NoScene) *os << " " << no_scene_reason_name(c.reason);
}

namespace {

using namespace fixture;

// plant uses scene id 0x12000000 plus the current slot count, and the constructor leaves one slot,
// so the first plant gets slot 1 and scene 0x12000001.
constexpr uint32_t kFirstScene = 0x12000001;   // the scene of the first planted vertex
constexpr uint32_t kSecondScene = 0x12000002;  // and of the second

// The placements are dropped; only the candidates, in the order the engine reported them, are
// returned.
std::vector<Candidate> observe(const Landblock& lb, BakeMode mode, uint32_t key = 0) {
  std::vector<Candidate> seen;
  lb.bake(mode, key, seen);
  return seen;
}

// The candidate of `like`'s vertex and object, or of its vertex alone when
// `like` is a NoScene candidate.
const Candidate* find(const std::vector<Candidate>& seen, const Candidate& like) {
  // Returns the first match. A NoScene candidate matches only another NoScene candidate at the
  // same vertex, because it has no object index to compare.
  auto it = std::find_if(seen.begin(), seen.end(), [&](const Candidate& c) {
    return c.cell_x == like.cell_x && c.cell_y == like.cell_y &&
           (c.fate == Fate::NoScene) == (like.fate == Fate::NoScene) &&
           (c.fate == Fate::NoScene || c.obj_idx == like.obj_idx);
  });
  return it == seen.end() ? nullptr : &*it;
}

TEST(Observer, NamesEveryFate) {
  EXPECT_EQ(fate_name(Fate::NoScene), "no-scene");
  EXPECT_EQ(fate_name(Fate::SkipFlag), "skip-flag");
  EXPECT_EQ(fate_name(Fate::NoModel), "no-model");
  EXPECT_EQ(fate_name(Fate::NonFinite), "non-finite");
  EXPECT_EQ(fate_name(Fate::Placed), "placed");
  EXPECT_EQ(no_scene_reason_name(NoSceneReason::NoSceneList), "no-scene-list");
  EXPECT_EQ(no_scene_reason_name(NoSceneReason::SceneMissing), "scene-missing");
  EXPECT_EQ(no_scene_reason_name(NoSceneReason::SceneEmpty), "scene-empty");
}

// Each case builds a landblock that gives one candidate the fate under test
// and names the candidate exactly as the engine must report it: the values
// of the stages it reached, zero for the others.
TEST(Observer, ReportsEachFateWithTheValuesComputedUpToIt) {
  struct Case {
    const char* name;
    BakeMode mode;
    std::function<void(Landblock&)> build;
    Candidate expected;
  };
  const Footprint box_at_77_29{76, 28, 78, 30};  // kBox planted at (3, 1) + (5, 5)
  // The region has only terrain type 0, so a word naming type 5 finds no scene list. An unplanted
  // vertex maps to scene type 0, which has no scenes; that case leaves cell_x and cell_y at 0, so
  // it checks vertex (0, 0).
  const Case cases[] = {
      {"terrain type outside the region",
       BakeMode::AceCompat,
       [](Landblock& lb) { lb.word(0, 3) = dat::terrain_word(0, 5, 0); },
       {.fate = Fate::NoScene, .reason = NoSceneReason::NoSceneList, .cell_x = 0, .cell_y = 3}},
      {"scene type without scenes",
       BakeMode::AceCompat,
       [](Landblock&) {},
       {.fate = Fate::NoScene, .reason = NoSceneReason::EmptySceneList}},
      {"scene record missing",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         // Clearing the records leaves the slot pointing at scene 0x12000001 with no record behind
         // it, so scene_of returns null.
         lb.plant(3, 1, {at(kPoint, 0, 0)});
         lb.scenes.clear();
       },
       {.fate = Fate::NoScene,
        .reason = NoSceneReason::SceneMissing,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene}},
      {"scene without objects",
       BakeMode::AceCompat,
       [](Landblock& lb) { lb.plant(3, 1, {}); },
       {.fate = Fate::NoScene,
        .reason = NoSceneReason::SceneEmpty,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene}},
      {"frequency below the vertex noise",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         dat::ObjectDesc rare = at(kBox, 5, 5);
         // The kPoint object keeps index 0, so the dropped object is index 1.
         rare.frequency = 0.5f;  // the noise of (3, 1) is 0.822
         lb.plant(3, 1, {at(kPoint, 0, 0), rare});
       },
       {.fate = Fate::Frequency,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_idx = 1,
        .obj_id = kBox}},
      {"skip flag",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         dat::ObjectDesc skipped = at(kBox, 5, 5);
         // The expected candidate leaves position, scale and footprint at zero, so the skip flag
         // must be checked before the position is worked out.
         skipped.skip_flag = 1;
         lb.plant(3, 1, {skipped});
       },
       {.fate = Fate::SkipFlag,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kBox}},
      {"beyond the landblock's edge",
       BakeMode::AceCompat,
       [](Landblock& lb) { lb.plant(7, 0, {at(kPoint, 24.0001f, 3)}); },
       {.fate = Fate::Outside,
        .cell_x = 7,
        .cell_y = 0,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kPoint,
        .x = 168.0f + 24.0001f,
        .y = 3}},
      {"road",
       BakeMode::Strict,
       [](Landblock& lb) {
         // The vertex is at (72, 0), so the object lands at (29, 5), inside cell (1, 0).
         lb.plant(3, 0, {at(kPoint, -43, 5)});
         lb.cell.terrain[8] |= 2;  // the road word of cell (1, 0)
       },
       {.fate = Fate::Road,
        .cell_x = 3,
        .cell_y = 0,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kPoint,
        .x = 29,
        .y = 5}},
      {"slope outside the range",
       BakeMode::Strict,
       [](Landblock& lb) {
         // The curve gives cell (3, 1) a slope of about 0.62, far outside [0.05, 0.1].
         curve(lb);
         dat::ObjectDesc flat_only = at(kBox, 5, 5);
         flat_only.min_slope = 0.05f;
         flat_only.max_slope = 0.1f;
         lb.plant(3, 1, {flat_only});
       },
       {.fate = Fate::Slope,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kBox,
        .x = 77,
        .y = 29,
        .has_slope = true,
        .min_slope = 0.05f,
        .max_slope = 0.1f}},
      {"no model",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         dat::ObjectDesc d = at(kNoModel, 5, 5);
         // With equal bounds the scale is 1.5 whatever the noise, so the expected value can be
         // exact.
         d.min_scale = d.max_scale = 1.5f;
         lb.plant(3, 1, {d});
       },
       {.fate = Fate::NoModel,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kNoModel,
        .x = 77,
        .y = 29,
        .qw = 1,
        .scale = 1.5f}},
      {"the second building",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         // The box covers (76..78, 28..30). The second building only touches its corner at (76,
         // 28), and overlap counts touching edges, so the blocker is building 1 rather than 2.
         lb.buildings = {{0, 0, 1, 1}, {70, 20, 76, 28}, {70, 20, 80, 40}};
         lb.plant(3, 1, {at(kBox, 5, 5)});
       },
       {.fate = Fate::Building,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kBox,
        .x = 77,
        .y = 29,
        .qw = 1,
        .scale = 1,
        .footprint = box_at_77_29,
        .blocker = {.building = 1}}},
      {"the first of two objects it meets",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         lb.buildings = {{0, 0, 1, 1}};
         // Vertex (3, 0) is index 27 and comes before (3, 1), index 28. Its point is accepted
         // first, so kBig's box (22..122, -26..74) names it as blocker even though the point at
         // (72, 22) overlaps too.
         lb.plant(3, 0, {at(kPoint, 0, 0)});                   // at (72, 0)
         lb.plant(3, 1, {at(kPoint, 0, -2), at(kBig, 0, 0)});  // at (72, 22), (72, 24)
       },
       {.fate = Fate::Object,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kSecondScene,
        .obj_idx = 1,
        .obj_id = kBig,
        .x = 72,
        .y = 24,
        .qw = 1,
        .scale = 1,
        .footprint = {22, -26, 122, 74},
        .blocker = {.cell_x = 3, .cell_y = 0, .obj_idx = 0, .obj_id = kPoint}}},
      {"infinite ground",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         // Indices 28, 29, 37 and 38 are vertices (3, 1), (3, 2), (4, 1) and (4, 2), the corners
         // of cell (3, 1). Height entry 255 is infinite, so the ground under (77, 29) is infinite
         // too.
         lb.region.land_height_table[255] = kInf;
         for (uint32_t i : {3 * 9 + 1, 3 * 9 + 2, 4 * 9 + 1, 4 * 9 + 2}) lb.cell.height[i] = 255;
         lb.plant(3, 1, {at(kBox, 5, 5)});
       },
       {.fate = Fate::NonFinite,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kBox,
        .x = 77,
        .y = 29,
        .z = kNan,
        .qw = 1,
        .scale = 1,
        .footprint = box_at_77_29}},
      {"placed",
       BakeMode::AceCompat,
       [](Landblock& lb) {
         // A scale of 2 doubles kBox's half-width to 2 around (77, 29), giving (75..79, 27..31).
         dat::ObjectDesc d = at(kBox, 5, 5);
         d.min_scale = d.max_scale = 2;
         lb.plant(3, 1, {d});
       },
       {.fate = Fate::Placed,
        .cell_x = 3,
        .cell_y = 1,
        .has_scene = true,
        .scene_id = kFirstScene,
        .obj_id = kBox,
        .x = 77,
        .y = 29,
        .qw = 1,
        .scale = 2,
        .footprint = {75, 27, 79, 31}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Landblock lb;
    c.build(lb);
    const std::vector<Candidate> seen = observe(lb, c.mode);
    const Candidate* found = find(seen, c.expected);
    ASSERT_NE(found, nullptr);
    Candidate expected = c.expected;
    Candidate actual = *found;
    // The slope is only bounded here and checked against slope_at, so the expected value takes the
    // actual one before the whole-struct comparison.
    if (expected.has_slope) {
      // The ground's slope under the object: about 0.62 on the curve.
      EXPECT_GT(actual.slope, 0.5f);
      EXPECT_LT(actual.slope, 0.7f);
      EXPECT_EQ(actual.slope, slope_at(vertex_heights(lb.region, lb.cell), 77, 29));
      expected.slope = actual.slope;
    }
    // A NaN never equals itself, so after checking z is not finite both sides set z to 0.
    if (expected.fate == Fate::NonFinite) {
      EXPECT_FALSE(std::isfinite(actual.z));
      expected.z = actual.z = 0;
    }
    EXPECT_EQ(actual, expected);
  }
}

// Boxes are closed intervals: those that share only an edge or a corner count as overlapping.
bool overlap(const Footprint& a, const Footprint& b) {
  return !(b.min_x > a.max_x || b.min_y > a.max_y || a.min_x > b.max_x || a.min_y > b.max_y);
}

// What every observed bake must show: its placements are the unobserved
// bake's and exactly its Placed candidates; candidates come in vertex order,
// then object order, one NoScene per vertex without objects; and every
// blocker is the first footprint, buildings first, that the blocked one
// meets.
void expect_consistent(const Landblock& lb, BakeMode mode, uint32_t key) {
  std::vector<Candidate> seen;
  // Adding an observer must not change the result: the observed and plain bakes return the same
  // placements.
  const std::vector<Placement> observed = lb.bake(mode, key, seen);
  const std::vector<Placement> plain = lb.bake(mode, key);
  EXPECT_EQ(observed, plain);

  std::vector<Placement> placed;
  std::vector<const Candidate*> accepted;
  // vertex is the index that the next vertex must have, and next_obj is the object index expected
  // next within it.
  uint32_t vertex = 0, next_obj = 0;
  for (const Candidate& c : seen) {
    const uint32_t v = c.cell_x * 9 + c.cell_y;
    // A candidate opens a vertex when it is NoScene or object 0. Requiring v == vertex makes the
    // vertices run 0, 1, 2 and so on with no gaps.
    if (c.fate == Fate::NoScene || c.obj_idx == 0) {
      EXPECT_EQ(v, vertex) << "vertex order";
      vertex = v + 1;
      next_obj = 0;
    } else {
      EXPECT_EQ(v + 1, vertex) << "object of the vertex just seen";
    }
    if (c.fate != Fate::NoScene) {
      EXPECT_EQ(c.obj_idx, next_obj++);
      EXPECT_TRUE(c.has_scene);
    }
    // Only Strict mode measures slope, and only for candidates that reached the Position stage,
    // except Outside and Road candidates.
    EXPECT_EQ(c.has_slope, mode == BakeMode::Strict && stage_of(c.fate) >= Stage::Position &&
                               c.fate != Fate::Outside && c.fate != Fate::Road);
    if (stage_of(c.fate) >= Stage::Placement) {
      // The rotation is about z only: qw = cos(h/2) and qz = sin(h/2), compared exactly.
      EXPECT_EQ(c.qw, cosf(c.heading * 0.5f));
      EXPECT_EQ(c.qz, sinf(c.heading * 0.5f));
    }

    if (c.fate == Fate::Building) {
      ASSERT_LT(c.blocker.building, lb.buildings.size());
      EXPECT_TRUE(overlap(c.footprint, lb.buildings[c.blocker.building]));
      // No earlier building may overlap, so the blocker is the first building the footprint meets.
      for (uint32_t b = 0; b < c.blocker.building; ++b) {
        EXPECT_FALSE(overlap(c.footprint, lb.buildings[b]));
      }
    }
    if (c.fate == Fate::Object) {
      // Buildings are checked before objects, so an Object drop must miss every building.
      for (const Footprint& b : lb.buildings) EXPECT_FALSE(overlap(c.footprint, b));
      auto first = std::find_if(accepted.begin(), accepted.end(), [&](const Candidate* a) {
        return overlap(c.footprint, a->footprint);
      });
      ASSERT_NE(first, accepted.end());
      EXPECT_EQ(c.blocker.cell_x, (*first)->cell_x);
      EXPECT_EQ(c.blocker.cell_y, (*first)->cell_y);
      EXPECT_EQ(c.blocker.obj_idx, (*first)->obj_idx);
      EXPECT_EQ(c.blocker.obj_id, (*first)->obj_id);
    }
    // NonFinite candidates are not placed but still block later objects; the non-finite blocker
    // scenario below depends on this.
    if (c.fate == Fate::Placed || c.fate == Fate::NonFinite) accepted.push_back(&c);
    if (c.fate == Fate::Placed) {
      // Placements carry only qw and qz; qx and qy are zero.
      placed.push_back(
          {c.obj_id, c.x, c.y, c.z, c.qw, 0, 0, c.qz, c.scale, c.cell_x, c.cell_y, c.obj_idx});
    }
  }
  // 81 is the 9 × 9 vertices of the landblock.
  EXPECT_EQ(vertex, 81u) << "every vertex seen";
  EXPECT_EQ(placed, plain);
}

TEST(Observer, ObservedBakeIsTheBakeAndExplainsEveryDrop) {
  for (BakeMode mode : {BakeMode::AceCompat, BakeMode::Strict}) {
    SCOPED_TRACE(bake_mode_name(mode));
    {
      SCOPED_TRACE("golden landblock");
      const GoldenLandblock golden;
      expect_consistent(golden, mode, kGoldenKey);
      std::vector<Candidate> seen;
      golden.bake(mode, kGoldenKey, seen);
      // Each listed fate must occur at least once in the golden landblock, so the checks above
      // cover it.
      for (Fate fate : {Fate::NoScene, Fate::Frequency, Fate::SkipFlag, Fate::NoModel, Fate::Object,
                        Fate::Placed}) {
        EXPECT_TRUE(std::ranges::any_of(seen, [&](const Candidate& c) { return c.fate == fate; }))
            << fate_name(fate);
      }
    }
    {
      // (3, 0) places first; then at (3, 1) an object on infinite ground,
      // one it blocks and names, one placed, one on the second building.
      SCOPED_TRACE("non-finite blocker");
      Landblock lb;
      lb.region.land_height_table[255] = kInf;
      for (uint32_t i : {3 * 9 + 1, 3 * 9 + 2, 4 * 9 + 1, 4 * 9 + 2}) lb.cell.height[i] = 255;
      lb.buildings = {{0, 0, 1, 1}, {90, 0, 100, 10}};
      // From vertex (72, 24): the box at (77, 29) lands on infinite ground; (78, 29) overlaps it;
      // (24, 29) is clear; the point at (92, 4) lies inside building 1.
      lb.plant(3, 1, {at(kBox, 5, 5), at(kBox, 6, 5), at(kBox, -48, 5), at(kPoint, 20, -20)});
      lb.plant(3, 0, {at(kPoint, 0, 0)});
      std::vector<Candidate> seen;
      lb.bake(mode, 0, seen);
      std::vector<Fate> fates;
      for (const Candidate& c : seen) {
        if (c.cell_x == 3 && c.cell_y == 1) fates.push_back(c.fate);
      }
      EXPECT_EQ(fates,
                (std::vector<Fate>{Fate::NonFinite, Fate::Object, Fate::Placed, Fate::Building}));
      expect_consistent(lb, mode, 0);
    }
  }
}

}  // namespace
}  // namespace torvanel::brambolt
