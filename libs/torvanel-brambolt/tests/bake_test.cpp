/*
 * Tests of the landblock bake. Each test builds a fixture landblock, plants scene objects at
 * vertices, bakes in one of two modes, and checks which objects come out, in what order and where.
 * The cases cover the scene chosen by the vertex hash, frequency against the vertex noise, the
 * skip flag, landblock bounds, road bits, missing models, and collision with buildings and earlier
 * placements. Footprint placement and two golden landblocks, one per mode, pin exact floats bit
 * for bit.
 */
#include "torvanel/brambolt/bake.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "landblock_fixture.hpp"
#include "torvanel/brambolt/noise.hpp"
#include "torvanel/dat/record_format.hpp"

namespace torvanel::brambolt {
namespace {

using namespace fixture;

// Pins scene_hash and noise for three grid points exactly, with no tolerance, so any change to
// either function shows up here.
TEST(Noise, SceneHashesOfTheFirstVertices) {
  struct Case {
    uint32_t gx, gy, hash;
    double noise;
  };
  const Case cases[] = {
      {0, 0, 0x7F8CDA01, 0.49824296669508983},
      {1, 0, 0x3D70F644, 0.24000490918364129},
      {0, 1, 0xEBA79F88, 0.9205264621308716},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene_hash(c.gx, c.gy), c.hash);
    EXPECT_EQ(noise(c.hash), c.noise);
  }
  // The top of the hash range must still give a noise strictly below 1.
  EXPECT_LT(noise(0xFFFFFFFF), 1.0);
}

TEST(Bake, PicksTheSceneByTheVertexHash) {
  Landblock lb;
  lb.plant(0, 0, {});
  // Copying vertex (0, 0)'s terrain word to (1, 0) and (0, 1) gives all three the same scene type,
  // so only the per-vertex hash separates their picks among the four scenes set next.
  lb.word(1, 0) = lb.word(0, 0);
  lb.word(0, 1) = lb.word(0, 0);
  lb.region.scene_desc->scene_types[1].scenes = {0xA0, 0xA1, 0xA2, 0xA3};

  std::vector<uint32_t> asked;
  // The recorder gets each requested scene id and returns no scene, so the list of asked ids is
  // the only trace of each vertex's pick.
  auto scene_of = [&](uint32_t id) -> const dat::Scene* {
    asked.push_back(id);
    return nullptr;
  };
  auto model_of = [](uint32_t) -> const FootprintShape* { return nullptr; };
  bake_landblock_impl(lb.region, lb.cell, 0, scene_of, model_of, {}, BakeMode::AceCompat);
  // Vertex order: (0, 0), (0, 1), then (1, 0).
  EXPECT_EQ(asked, (std::vector<uint32_t>{0xA1, 0xA3, 0xA0}));
}

// One placed object first proves the fixture bakes at all; after the descriptor is dropped, both
// modes must place nothing.
TEST(Bake, RegionWithoutSceneDescriptorPlacesNothing) {
  Landblock lb;
  lb.plant(3, 0, {at(kPoint, 0, 0)});
  ASSERT_EQ(lb.bake().size(), 1u);
  lb.region.scene_desc.reset();
  EXPECT_TRUE(lb.bake().empty());
  EXPECT_TRUE(lb.bake(BakeMode::Strict).empty());
}

TEST(Bake, VertexOutsideTheRegionTablesContributesNothing) {
  Landblock lb;
  lb.plant(3, 0, {at(kPoint, 0, 0)});
  lb.plant(3, 1, {at(kPoint, 0, 0)});
  lb.slots().push_back(999);  // a slot naming a scene type that does not exist
  // The slot just appended is the last one, index size() - 1, so a terrain word naming it sends
  // its vertex to scene type 999.
  const uint16_t bad_slot =
      dat::terrain_word(0, 0, static_cast<uint32_t>(lb.slots().size() - 1));
  lb.word(0, 3) = dat::terrain_word(0, 5, 0);   // terrain type 5 of 1
  lb.word(7, 0) = dat::terrain_word(0, 0, 31);  // slot 31 of 4
  lb.word(6, 7) = bad_slot;
  // The three bad vertices add nothing, and the two planted ones come out with (3, 0) before (3,
  // 1).
  std::vector<Placement> placed = lb.bake();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].source_cell_x, 3u);
  EXPECT_EQ(placed[0].source_cell_y, 0u);
  EXPECT_EQ(placed[1].source_cell_y, 1u);
}

// Cells are 24 units wide, so cell (3, 1) starts at (72, 24); adding offset (5, 7) gives (77, 31).
// Equal min and max scale fix the scale at 1.7.
TEST(Bake, PlacesAtTheCellOriginPlusTheObjectOffset) {
  Landblock lb;
  dat::ObjectDesc d = at(kPoint, 5, 7);
  d.min_scale = d.max_scale = 1.7f;
  lb.plant(3, 1, {d});
  std::vector<Placement> placed = lb.bake();
  ASSERT_EQ(placed.size(), 1u);
  // Heights are 2 * code, all codes 0: flat ground at 0.
  EXPECT_EQ(placed[0], (Placement{kPoint, 77, 31, 0, 1, 0, 0, 0, 1.7f, 3, 1, 0}));
}

TEST(Bake, FrequencyMustBeAboveTheVertexNoise) {
  const double noise = VertexNoise::at(3, 1).frequency;
  ASSERT_NEAR(noise, 0.822, 0.001);
  // Stepping down from the float nearest the double noise and then one step back up gives two
  // adjacent floats. The two ASSERTs confirm they straddle the noise, so only `common`, whose
  // frequency is above it, survives.
  const float below = std::nextafter(static_cast<float>(noise), 0.0f);
  const float above = std::nextafter(below, 1.0f);
  ASSERT_LT(below, noise);
  ASSERT_GT(above, noise);

  Landblock lb;
  dat::ObjectDesc rare = at(kPoint, 0, 0), common = at(kPoint, 5, 0);
  rare.frequency = below;
  common.frequency = above;
  lb.plant(3, 1, {rare, common});
  EXPECT_EQ(object_indices(lb.bake()), (std::vector<uint32_t>{1}));
}

// Scenes of any length: objects past the eighth, and past each 64th, pass
// the same test, and an observer still sees every object in order.
TEST(Bake, FrequencyIsTestedForEveryObjectOfAScene) {
  const double noise = VertexNoise::at(3, 1).frequency;
  const float below = std::nextafter(static_cast<float>(noise), 0.0f);
  const float above = std::nextafter(below, 1.0f);
  for (uint32_t count : {1u, 3u, 7u, 8u, 9u, 63u, 64u, 65u, 150u}) {
    Landblock lb;
    std::vector<dat::ObjectDesc> objects;
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < count; ++k) {
      // Points on a grid a unit apart, so that none blocks another.
      dat::ObjectDesc d = at(kPoint, static_cast<float>(k % 13), static_cast<float>(k / 13));
      // Because 7 and 5 are coprime, k * 7 % 5 == 0 exactly when k % 5 == 0; likewise k * 11 % 3
      // == 0 exactly when k % 3 == 0. So k = 0 gets NaN, k = 3 gets below and k = 1 gets above.
      d.frequency = (k * 7 % 5 == 0) ? fixture::kNan : (k * 11 % 3 == 0) ? below : above;
      // A NaN frequency compares unequal to above, so NaN objects never enter the expected list.
      if (d.frequency == above) expected.push_back(k);
      objects.push_back(d);
    }
    lb.plant(3, 1, objects);
    EXPECT_EQ(object_indices(lb.bake()), expected) << count << " objects";

    // The overload taking a Candidate vector reports candidates to it. Those at cell (3, 1) must
    // number one per object, arrive in object order, and carry Fate::Frequency exactly when the
    // frequency is not above the noise.
    std::vector<Candidate> seen;
    lb.bake(BakeMode::AceCompat, 0, seen);
    std::vector<Candidate> at_vertex;
    for (const Candidate& c : seen) {
      if (c.cell_x == 3 && c.cell_y == 1) at_vertex.push_back(c);
    }
    ASSERT_EQ(at_vertex.size(), count);
    for (uint32_t k = 0; k < count; ++k) {
      EXPECT_EQ(at_vertex[k].obj_idx, k);
      EXPECT_EQ(at_vertex[k].fate == Fate::Frequency, objects[k].frequency != above)
          << count << " objects, object " << k;
    }
  }
}

TEST(Bake, SkipFlagDropsTheObjectButKeepsTheIndexCounting) {
  Landblock lb;
  dat::ObjectDesc skipped = at(kPoint, 0, 0);
  skipped.skip_flag = 1;
  lb.plant(3, 1, {skipped, at(kPoint, 0, 0)});
  // Object 1 keeps index 1 after the skipped object 0, so skipping does not renumber the rest.
  EXPECT_EQ(object_indices(lb.bake()), (std::vector<uint32_t>{1}));
}

// World position is 24 * cell + offset, so 7 * 24 + 24 = 192 lies on the far edge and is kept,
// while 24.0001 goes past it. Both 0 and 192 count as on the landblock.
TEST(Bake, KeepsPositionsOnTheLandblockEdgeAndDropsThoseBeyond) {
  struct Case {
    uint32_t cx, cy;
    float x, y;
    bool kept;
  };
  const Case cases[] = {
      {7, 0, 24.0f, 0.0f, true},  // x = 192, y = 0
      {7, 0, 24.0001f, 0.0f, false},
      {0, 3, 0.0f, 0.0f, true},  // x = 0
      {0, 3, -0.0001f, 0.0f, false},
      {3, 0, 0.0f, -0.0001f, false},
      {6, 7, 0.0f, 24.0f, true},  // y = 192
      {6, 7, 0.0f, 24.0001f, false},
  };
  for (const Case& c : cases) {
    Landblock lb;
    lb.plant(c.cx, c.cy, {at(kPoint, c.x, c.y)});
    EXPECT_EQ(lb.bake().size(), c.kept ? 1u : 0u) << c.cx << "," << c.cy << " +" << c.x << ","
                                                  << c.y;
  }
}

TEST(Bake, RoadBitsAreReadWithStrideEight) {
  // The object stands at (29, 5): cell column 1, row 0.
  struct Case {
    uint32_t road_word;
    bool kept;
  };
  // Planted at vertex (3, 0) with offset -43, the object stands at x = 72 - 43 = 29. Only word 8
  // drops it, since 1 * 8 + 0 = 8. The words stride nine gives for that vertex (9) and for the
  // planting vertex (3 * 9 + 0 = 27) leave it standing.
  const Case cases[] = {
      {8, false},  // 1 * 8 + 0: the vertex of column 0, row 8
      {9, true},   // the vertex of column 1, row 0
      {27, true},  // the planting vertex itself
  };
  for (const Case& c : cases) {
    Landblock lb;
    lb.plant(3, 0, {at(kPoint, -43, 5)});
    // Value 2 is the bit these cases set as a road.
    lb.cell.terrain[c.road_word] |= 2;
    EXPECT_EQ(lb.bake().size(), c.kept ? 1u : 0u) << "road at word " << c.road_word;
  }
}

TEST(Bake, ObjectWithoutModelIsDropped) {
  Landblock lb;
  lb.plant(3, 1, {at(kNoModel, 0, 0), at(kPoint, 0, 0)});
  // Object 1 at the same spot is still placed, so the model-less object 0 leaves nothing for it to
  // collide with.
  EXPECT_EQ(object_indices(lb.bake()), (std::vector<uint32_t>{1}));
}

TEST(PlaceFootprint, BoundsEveryVertexScaledTurnedAndMoved) {
  // Extremes in different positions of the list, the last ones past a
  // multiple of four, and a NaN vertex that changes nothing.
  const std::vector<Vector3> v = {{1, 0, 0},      {0, 2, 0},  {kNan, kNan, 0},
                                  {-3, 0, 0},     {0, -1, 0}, {0.5f, 0.5f, 9},
                                  {0.25f, 0, -7}, {0, 0, 0},  {4, -5, 0}};
  // At scale 2 and heading 0, x runs from -3 to 4, becoming -6 to 8, plus 10 gives 4 to 18. y runs
  // from -5 to 2, becoming -10 to 4, plus 20 gives 10 to 24.
  EXPECT_EQ(place_footprint(shape(v), 2, 0, 1, 10, 20), (Footprint{4, 10, 18, 24}));

  // Turned: the same as applying the rule vertex after vertex.
  const float s = sinf(2.0f), c = cosf(2.0f);
  // Starting inverted, with infinite minima and negative infinite maxima, lets the first finite
  // vertex set all four edges; a NaN vertex fails every comparison and changes nothing.
  Footprint expected{kInf, kInf, -kInf, -kInf};
  for (const Vector3& p : v) {
    float a = p.x * 1.3f, b = p.y * 1.3f;
    float wx = (a * c - b * s) + 50, wy = (a * s + b * c) + 60;
    if (wx < expected.min_x) expected.min_x = wx;
    if (wx > expected.max_x) expected.max_x = wx;
    if (wy < expected.min_y) expected.min_y = wy;
    if (wy > expected.max_y) expected.max_y = wy;
  }
  EXPECT_EQ(place_footprint(shape(v), 1.3f, s, c, 50, 60), expected);

  // With no vertices, or only NaN ones, the box stays in this inverted start state.
  const Footprint inverted{kInf, kInf, -kInf, -kInf};
  EXPECT_EQ(place_footprint({}, 1, 0, 1, 5, 5), inverted);
  EXPECT_EQ(place_footprint(shape(std::vector<Vector3>(5, {kNan, 1, 1})), 1, 0, 1, 5, 5), inverted);
}

TEST(Bake, FootprintsThatTouchCollide) {
  // Boxes of half-width 1 around x = 72, 74 and 76.5 on row y = 24.
  struct Case {
    std::vector<Footprint> buildings;
    std::vector<uint32_t> placed;
  };
  // The three objects span x 71–73, 73–75 and 75.5–77.5. Object 1 touches object 0 at 73 and is
  // blocked, and object 2 clears object 1 by 0.5. A building ending at 71 blocks object 0, which
  // frees object 1. A building starting at 77.5 blocks object 2.
  const Case cases[] = {
      {{}, {0, 2}},                      // the second shares an edge with the first
      {{{60, 0, 71, 30}}, {1, 2}},       // a building touches the first, freeing the second
      {{{77.5f, 0, 90, 30}}, {0}},       // and this one touches the third
      {{{77.6f, 24.5f, 90, 30}}, {0, 2}},  // this one it does not reach
      {{{0, 0, 1, 1}, {200, 0, 300, 300}}, {0, 2}},  // buildings elsewhere block nothing
  };
  for (const Case& c : cases) {
    Landblock lb;
    lb.buildings = c.buildings;
    lb.plant(3, 1, {at(kBox, 0, 0), at(kBox, 2, 0), at(kBox, 4.5f, 0)});
    EXPECT_EQ(object_indices(lb.bake()), c.placed);
  }
}

TEST(Bake, ObjectsOfNeighbouringVerticesBlockEachOtherInVertexOrder) {
  Landblock lb;
  // The big object at (3, 1) and the point at (3, 0) overlap. Vertex (3, 0) is visited first, so
  // the point is placed and the big object is blocked.
  lb.plant(3, 1, {at(kBig, 0, 0)});
  lb.plant(3, 0, {at(kPoint, 0, 0)});
  std::vector<Placement> placed = lb.bake();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].source_cell_y, 0u);  // vertex (3, 0) comes first
}

TEST(Bake, ModesPlaceTheSameObjectsAtDifferentHeights) {
  Landblock lb;
  curve(lb);
  lb.plant(3, 1, {at(kBox, 5, 5), at(kBox, 5, 15), at(kPoint, -30, 7)});
  std::vector<Placement> ace = lb.bake(BakeMode::AceCompat);
  std::vector<Placement> strict = lb.bake(BakeMode::Strict);
  ASSERT_EQ(ace.size(), 3u);
  ASSERT_EQ(strict.size(), 3u);
  // Once each z is copied across, every other field and the order must match, and at least one
  // height must have differed.
  int heights_differ = 0;
  for (size_t i = 0; i < ace.size(); ++i) {
    heights_differ += ace[i].z != strict[i].z;
    strict[i].z = ace[i].z;
    EXPECT_EQ(strict[i], ace[i]);
  }
  EXPECT_GT(heights_differ, 0);
}

TEST(Bake, StrictSlopeRejectionFreesALaterObject) {
  Landblock lb;
  curve(lb);
  dat::ObjectDesc steep_only = at(kBox, 5, 5), flat_only = at(kBox, 6, 5);
  flat_only.max_slope = 0.1f;
  steep_only.min_slope = 0.5f;
  steep_only.max_slope = 0.7f;
  // In AceCompat, object 0 is placed and object 1 is not. In Strict, object 0 is dropped and
  // object 1, whose slope range 0.5–0.7 is met there, takes its place.
  lb.plant(3, 1, {flat_only, steep_only});
  EXPECT_EQ(object_indices(lb.bake(BakeMode::AceCompat)), (std::vector<uint32_t>{0}));
  EXPECT_EQ(object_indices(lb.bake(BakeMode::Strict)), (std::vector<uint32_t>{1}));

  steep_only.min_slope = 0.65f;  // now above the ground's slope too
  // Editing the fixture's stored scene in place makes the next bake see the new object 1.
  lb.scenes.begin()->second.objects[1] = steep_only;
  EXPECT_TRUE(lb.bake(BakeMode::Strict).empty());
}

// Only the infinite ground leaves object 0 still blocking object 1. A NaN offset, a zero minimum
// scale or an infinite rotation leave object 1 free.
TEST(Bake, NonFiniteObjectsAreLeftOutButStillBlock) {
  // Object 0 (half-width 50, at (77, 29)) goes wrong in one way per case;
  // object 1 stands 35 units west, inside its footprint if it has one.
  struct Case {
    const char* name;
    void (*spoil)(Landblock&, dat::ObjectDesc&);
    bool blocks;
  };
  const Case cases[] = {
      {"infinite ground",
       [](Landblock& lb, dat::ObjectDesc&) {
         lb.region.land_height_table[255] = kInf;
         // Heights are indexed column * 9 + row, so 28, 29, 37 and 38 are the four corners of cell
         // (3, 1). Each gets code 255, which now maps to infinity.
         for (uint32_t i : {3 * 9 + 1, 3 * 9 + 2, 4 * 9 + 1, 4 * 9 + 2}) lb.cell.height[i] = 255;
       },
       true},
      {"NaN offset", [](Landblock&, dat::ObjectDesc& d) { d.frame.origin.x = kNan; }, false},
      {"NaN scale", [](Landblock&, dat::ObjectDesc& d) { d.min_scale = 0; }, false},
      {"infinite rotation", [](Landblock&, dat::ObjectDesc& d) { d.max_rotation = kInf; },
       false},
  };
  for (const Case& c : cases) {
    for (BakeMode mode : {BakeMode::AceCompat, BakeMode::Strict}) {
      Landblock lb;
      dat::ObjectDesc spoiled = at(kBig, 5, 5);
      c.spoil(lb, spoiled);
      lb.plant(3, 1, {spoiled, at(kPoint, -30, 5)});
      std::vector<Placement> placed = lb.bake(mode);
      EXPECT_EQ(object_indices(placed), c.blocks ? std::vector<uint32_t>{}
                                                 : std::vector<uint32_t>{1})
          << c.name;
    }
  }
}

TEST(Bake, GoldenLandblockAceCompat) {
  const std::vector<Placement> expected = {
      {0x01000001, 0x1.627122p+3f, 0x1.64a70ep+7f, 0x1.1a9ep+5f,
       -0x1.93f9a6p-1f, 0, 0, 0x1.3a8f62p-1f, 0x1.abbd3ep-1f, 0, 8, 0},
      {0x02000001, 0x0p+0f, 0x1.70588ap+7f, 0x1.1c569cp+6f,
       0x1.8aef28p-1f, 0, 0, 0x1.45d6c2p-1f, 0x1p+0f, 0, 8, 1},
      {0x01000001, 0x1.7p+4f, 0x1.7p+4f, 0x1.82aaaap+3f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 1, 1, 0},
      {0x01000001, 0x1.cp+3f, 0x1.1p+5f, 0x1.e95556p+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 1, 1, 2},
      {0x01000001, 0x1.042f88p+4f, 0x1.095864p+7f, 0x1.8fe2d8p+6f,
       -0x1.fe3a52p-1f, 0, 0, 0x1.548032p-4f, 0x1.b07e6ep-1f, 1, 6, 0},
      {0x02000001, 0x1.11771ep+4f, 0x1.2p+7f, 0x1.076d8ep+8f,
       0x1.e16e6ep-1f, 0, 0, 0x1.5c8706p-2f, 0x1p+0f, 1, 6, 1},
      {0x01000001, 0x1.49d1fap+5f, 0x1.2dab2ep+5f, 0x1.54ff2ep+6f,
       0x1.1980c6p-1f, 0, 0, 0x1.abab0cp-1f, 0x1.4b795ep+0f, 2, 2, 0},
      {0x02000001, 0x1.4091cp+5f, 0x1.8p+5f, 0x1.dd274p+4f,
       0x1.6c777ep-1f, 0, 0, 0x1.67981cp-1f, 0x1p+0f, 2, 2, 1},
      {0x01000001, 0x1.1cp+6f, 0x1.1cp+6f, 0x1.02aaaap+4f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 3, 3, 0},
      {0x01000001, 0x1.fp+5f, 0x1.48p+6f, 0x1.c95556p+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 3, 3, 2},
      {0x01000001, 0x1.8p+6f, 0x1.bc1922p+5f, 0x1.989e6p+6f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1.3e019ap+0f, 4, 2, 1},
      {0x01000001, 0x1.81355ap+6f, 0x1.8p+6f, 0x1.ebf38ep+2f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1.ebf622p+0f, 4, 4, 1},
      {0x01000001, 0x1.687914p+6f, 0x1.8p+7f, 0x1.d5a29cp+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1.26593ep+0f, 4, 8, 1},
      {0x01000001, 0x1.e4p+6f, 0x1.e4p+6f, 0x1.8p+3f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 5, 5, 0},
      {0x01000001, 0x1.04p+7f, 0x1.b8p+6f, 0x1.1d5556p+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 5, 5, 2},
      {0x01000001, 0x1.2a342ep+7f, 0x1.47460cp+5f, 0x1.0037ep+7f,
       0x1.9bcf6p-1f, 0, 0, 0x1.303b2p-1f, 0x1.4166f4p+0f, 6, 2, 0},
      {0x01000001, 0x1.4117fcp+7f, 0x1.4d8b1cp+7f, 0x1.f5438ep+3f,
       0x1.0f353ep-3f, 0, 0, 0x1.fb7da4p-1f, 0x1.175a1p+0f, 7, 7, 0},
  };
  // Hex float literals make each expected field exact, so any rounding change in the bake shows
  // here.
  EXPECT_EQ(GoldenLandblock().bake(BakeMode::AceCompat, kGoldenKey), expected);
}

TEST(Bake, GoldenLandblockStrict) {
  // Each of these twelve also appears in the AceCompat list with the same fields apart from z,
  // which differs for several. Strict leaves out five of the seventeen.
  const std::vector<Placement> expected = {
      {0x02000001, 0x0p+0f, 0x1.70588ap+7f, 0x1.1c569cp+6f,
       0x1.8aef28p-1f, 0, 0, 0x1.45d6c2p-1f, 0x1p+0f, 0, 8, 1},
      {0x01000001, 0x1.7p+4f, 0x1.7p+4f, 0x1.3d472p+4f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 1, 1, 0},
      {0x01000001, 0x1.cp+3f, 0x1.1p+5f, 0x1.e95554p+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 1, 1, 2},
      {0x02000001, 0x1.11771ep+4f, 0x1.2p+7f, 0x1.f5158ep+6f,
       0x1.e16e6ep-1f, 0, 0, 0x1.5c8706p-2f, 0x1p+0f, 1, 6, 1},
      {0x02000001, 0x1.4091cp+5f, 0x1.8p+5f, 0x1.dd274p+4f,
       0x1.6c777ep-1f, 0, 0, 0x1.67981cp-1f, 0x1p+0f, 2, 2, 1},
      {0x01000001, 0x1.1cp+6f, 0x1.1cp+6f, 0x1.fa8e58p+3f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 3, 3, 0},
      {0x01000001, 0x1.fp+5f, 0x1.48p+6f, 0x1.c9555ap+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 3, 3, 2},
      {0x01000001, 0x1.8p+6f, 0x1.bc1922p+5f, 0x1.989e6p+6f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1.3e019ap+0f, 4, 2, 1},
      {0x01000001, 0x1.81355ap+6f, 0x1.8p+6f, 0x1.ebf368p+2f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1.ebf622p+0f, 4, 4, 1},
      {0x01000001, 0x1.687914p+6f, 0x1.8p+7f, 0x1.d5a29cp+5f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1.26593ep+0f, 4, 8, 1},
      {0x01000001, 0x1.e4p+6f, 0x1.e4p+6f, 0x1.7538a8p+3f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 5, 5, 0},
      {0x01000001, 0x1.04p+7f, 0x1.b8p+6f, 0x1.4b4718p+6f,
       0x1p+0f, 0, 0, 0x0p+0f, 0x1p+0f, 5, 5, 2},
  };
  EXPECT_EQ(GoldenLandblock().bake(BakeMode::Strict, kGoldenKey), expected);
}

}  // namespace
}  // namespace torvanel::brambolt
