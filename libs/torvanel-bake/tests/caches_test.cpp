/*
 * Tests of the scene and mesh caches and of the landblock bake that reads through them, run
 * against small portal archives built in memory by the writer library. Each test encodes records,
 * packs them into an archive, then looks ids up through a cache. Handing the same cache a
 * different or empty archive afterwards shows whether an answer came from the cache or from the
 * archive. Vertex sets are compared by their sorted (x, y) pairs, so vertex order and height play
 * no part.
 */
#include "torvanel/bake/caches.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "torvanel/writer/archive_writer.hpp"
#include "torvanel/writer/encode_gfx_obj.hpp"
#include "torvanel/writer/encode_region.hpp"
#include "torvanel/writer/encode_scene.hpp"
#include "torvanel/writer/encode_setup_model.hpp"

namespace torvanel::bake {
namespace {

using common::Vector3;

// A portal archive holding the given records.
dat::DatDatabase archive(std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> records) {
  // finish consumes the writer, hence the move; the image it returns is then opened as a database.
  writer::ArchiveWriter w(256);
  for (const auto& [id, bytes] : records) w.add(id, bytes);
  std::vector<uint8_t> image = std::move(w).finish();
  auto db = writer::open_image(image);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in functions
  // returning void.
  EXPECT_TRUE(db.has_value());
  return std::move(*db);
}

std::vector<uint8_t> gfx(uint32_t id, const std::vector<Vector3>& vertices) {
  return writer::encode(writer::gfx_obj_from_vertices(id, vertices));
}

std::vector<uint8_t> setup(uint32_t id, std::vector<uint32_t> parts) {
  return writer::encode(writer::setup_model_from_parts(id, std::move(parts)));
}

std::vector<uint8_t> scene(uint32_t id, uint32_t obj_id) {
  // A scene whose single object description places obj_id.
  return writer::encode(dat::Scene{id, {writer::object_desc_at(obj_id)}});
}

// The plan positions (x, y) of vertices, sorted.
std::vector<std::pair<float, float>> plan(const std::vector<Vector3>& vertices) {
  std::vector<std::pair<float, float>> points;
  // Only x and y are kept, because the cache's FootprintShape is read only through x() and y().
  for (const Vector3& v : vertices) points.emplace_back(v.x, v.y);
  // Sorting makes the comparison independent of vertex order; duplicates stay, so vertex counts
  // still matter.
  std::sort(points.begin(), points.end());
  return points;
}

std::vector<std::pair<float, float>> plan(const brambolt::FootprintShape& shape) {
  std::vector<std::pair<float, float>> points;
  for (size_t i = 0; i < shape.size(); ++i) points.emplace_back(shape.x()[i], shape.y()[i]);
  std::sort(points.begin(), points.end());
  return points;
}

// kRock spans x from -1 to 1 and y from -3 to 3; these bounds produce the footprints checked in
// the building test.
const std::vector<Vector3> kRock = {{-1, -3, 0}, {1, 3, 2}, {0.5f, -2, 1}};
const std::vector<Vector3> kTrunk = {{0, 0, 0}, {0.25f, 0.25f, 8}};

TEST(SceneCache, DecodesEachRecordOnceAndKeepsItsAddress) {
  const dat::DatDatabase portal = archive({{0x12000001, scene(0x12000001, 0x01000001)},
                                           {0x12000002, scene(0x12000002, 0x01000002)}});
  const dat::DatDatabase empty = archive({});
  SceneCache cache;
  // The first lookup decodes the record from the archive it is given.
  const dat::Scene* first = cache.lookup(portal, 0x12000001);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->objects.at(0).obj_id, 0x01000001u);
  ASSERT_NE(cache.lookup(portal, 0x12000002), nullptr);
  // Sixty-four further ids (0x40), none of them in the archive, add entries to the cache before
  // the first pointer is checked again.
  for (uint32_t id = 0x12100000; id < 0x12100040; ++id) cache.lookup(portal, id);
  // Served from the cache, not from the archive it is handed now.
  EXPECT_EQ(cache.lookup(empty, 0x12000001), first);
}

TEST(SceneCache, RemembersMissingAndUndecodableScenes) {
  std::vector<uint8_t> cut = scene(0x12000002, 0x01000001);
  // Dropping the last byte leaves a record that cannot be decoded.
  cut.pop_back();
  const dat::DatDatabase portal = archive({{0x12000002, cut}});
  const dat::DatDatabase complete = archive({{0x12000001, scene(0x12000001, 0x01000001)},
                                             {0x12000002, scene(0x12000002, 0x01000001)}});
  SceneCache cache;
  // 0x12000001 is absent from this archive and 0x12000002 is the cut record, so both lookups yield
  // null.
  EXPECT_EQ(cache.lookup(portal, 0x12000001), nullptr);
  EXPECT_EQ(cache.lookup(portal, 0x12000002), nullptr);
  // The first outcome stands: the archive is not read again for these ids.
  EXPECT_EQ(cache.lookup(complete, 0x12000001), nullptr);
  EXPECT_EQ(cache.lookup(complete, 0x12000002), nullptr);
}

TEST(MeshCache, GivesTheVerticesOfGraphicsObjectsAndSetups) {
  // A default GfxObj encodes with no vertices.
  dat::GfxObj no_vertices;
  std::vector<uint8_t> cut_setup = setup(0x02000009, {0x01000001});
  // Two bytes short, the setup 0x02000009 cannot be decoded.
  cut_setup.resize(cut_setup.size() - 2);
  const dat::DatDatabase portal = archive({
      {0x01000001, gfx(0x01000001, kRock)},
      {0x01000002, gfx(0x01000002, kTrunk)},
      {0x01000003, writer::encode(no_vertices)},
      {0x03000001, gfx(0x03000001, kRock)},  // neither a graphics object nor a setup id
      {0x02000001, setup(0x02000001, {0x01000099, 0x01000003, 0x01000002})},
      {0x02000002, setup(0x02000002, {0x01000002, 0x01000001})},
      {0x02000003, setup(0x02000003, {0x01000099, 0x01000003})},
      {0x02000004, setup(0x02000004, {})},
      {0x02000009, cut_setup},
  });
  struct Case {
    uint32_t id;
    std::optional<std::vector<Vector3>> mesh;
  };
  // Setup 0x02000002 lists the trunk before the rock, but the sorted plan comparison makes the
  // concatenation order irrelevant.
  std::vector<Vector3> rock_and_trunk = kRock;
  rock_and_trunk.insert(rock_and_trunk.end(), kTrunk.begin(), kTrunk.end());
  const Case cases[] = {
      {0x01000001, kRock},
      {0x01000003, std::nullopt},  // an empty vertex array is no mesh
      {0x01000099, std::nullopt},
      {0x03000001, std::nullopt},
      {0x02000001, kTrunk},  // only the part with vertices counts
      {0x02000002, rock_and_trunk},
      {0x02000003, std::nullopt},
      {0x02000004, std::nullopt},
      {0x02000009, std::nullopt},
  };
  MeshCache cache;
  for (const Case& c : cases) {
    const brambolt::FootprintShape* mesh = cache.lookup(portal, c.id);
    // Presence is asserted first, so a wrong null or non-null ends the test before any vertices
    // are compared.
    ASSERT_EQ(mesh != nullptr, c.mesh.has_value()) << std::hex << c.id;
    if (mesh) {
      EXPECT_EQ(plan(*mesh), plan(*c.mesh)) << std::hex << c.id;
    }
  }
}

TEST(MeshCache, KeepsTheFirstOutcomeOfEveryId) {
  const dat::DatDatabase first = archive({{0x01000001, gfx(0x01000001, kRock)}});
  const dat::DatDatabase second = archive({{0x01000001, gfx(0x01000001, kTrunk)},
                                           {0x01000002, gfx(0x01000002, kTrunk)}});
  MeshCache cache;
  const brambolt::FootprintShape* rock = cache.lookup(first, 0x01000001);
  ASSERT_NE(rock, nullptr);
  // 0x01000002 is absent from the first archive, and this miss is what the cache remembers.
  EXPECT_EQ(cache.lookup(first, 0x01000002), nullptr);
  // Enough other models that the cache's table grows several times.
  for (uint32_t id = 0x01100000; id < 0x01100040; ++id) cache.lookup(first, id);
  // The second archive holds a trunk under 0x01000001, yet the rock pointer cached earlier comes
  // back.
  EXPECT_EQ(cache.lookup(second, 0x01000001), rock);
  EXPECT_EQ(cache.lookup(second, 0x01000002), nullptr);
  // gfx_local_mesh goes straight to the second archive and finds the trunk's two vertices, so the
  // null above came from the remembered miss.
  EXPECT_EQ(gfx_local_mesh(second, 0x01000002).value().size(), kTrunk.size());
}

// Places model_id at (x, y) at height 7. The orientation quaternion is written w first, as the
// identity {1, 0, 0, 0} shows.
dat::BuildInfo building(uint32_t model_id, float x, float y, common::Quaternion orientation) {
  dat::BuildInfo b;
  b.model_id = model_id;
  b.frame.origin = {x, y, 7};
  b.frame.orientation = orientation;
  return b;
}

TEST(BuildingFootprints, TurnAndMoveTheModelByItsFrame) {
  const dat::DatDatabase portal = archive({{0x01000001, gfx(0x01000001, kRock)},
                                           {0x02000001, setup(0x02000001, {0x01000001})}});
  const float half = std::sqrt(0.5f);
  dat::LandblockInfo info;
  info.buildings = {
      building(0x01000001, 100, 50, {1, 0, 0, 0}),
      building(0x01000077, 20, 20, {1, 0, 0, 0}),  // no model: no footprint
      building(0x02000001, 100, 50, {half, 0, 0, half}),
  };
  MeshCache cache;
  std::vector<brambolt::Footprint> footprints = building_footprints(info, cache, portal);
  ASSERT_EQ(footprints.size(), 2u);
  // With no rotation, rock x from -1 to 1 and y from -3 to 3, shifted by (100, 50), give x from 99
  // to 101 and y from 47 to 53; the height of 7 has no part in the footprint.
  EXPECT_EQ(footprints[0], (brambolt::Footprint{99, 47, 101, 53}));
  // A quarter turn: x in [-1, 1] and y in [-3, 3] become y and -x.
  const brambolt::Footprint& turned = footprints[1];
  // The y extent of ±3 now lies along x, giving 100 ± 3 = 97 to 103, and the x extent of ±1 gives
  // y 49 to 51. EXPECT_NEAR absorbs the rounding of sqrt(0.5).
  EXPECT_NEAR(turned.min_x, 97, 1e-5);
  EXPECT_NEAR(turned.max_x, 103, 1e-5);
  EXPECT_NEAR(turned.min_y, 49, 1e-5);
  EXPECT_NEAR(turned.max_y, 51, 1e-5);

  // Each footprint names its building: the one without a model is passed
  // over but keeps its place in the list.
  const BuildingFootprints with_sources = building_footprints_with_sources(info, cache, portal);
  EXPECT_EQ(with_sources.footprints, footprints);
  ASSERT_EQ(with_sources.sources.size(), 2u);
  EXPECT_EQ(with_sources.sources[0].index, 0u);
  EXPECT_EQ(with_sources.sources[0].model_id, 0x01000001u);
  // Index 2, not 1: the source records the building's position in info.buildings, counting the
  // skipped building.
  EXPECT_EQ(with_sources.sources[1].index, 2u);
  EXPECT_EQ(with_sources.sources[1].model_id, 0x02000001u);
}

TEST(BakeLandblock, ReadsScenesAndModelsThroughTheCaches) {
  const dat::DatDatabase portal = archive({{0x12000001, scene(0x12000001, 0x02000001)},
                                           {0x02000001, setup(0x02000001, {0x01000001})},
                                           {0x01000001, gfx(0x01000001, kRock)}});
  dat::TerrainType type;
  // Terrain type 0 maps to scene type 0, whose one scene is 0x12000001, and that scene places
  // setup 0x02000001.
  type.scene_types = {0};
  dat::SceneDesc desc;
  desc.scene_types.emplace_back().scenes = {0x12000001};
  const dat::Region region = writer::minimal_region({type}, desc);
  dat::CellLandblock cell;  // every vertex: terrain type 0, slot 0

  SceneCache scenes;
  MeshCache meshes;
  // A footprint covering x from 0 to 96 and y from 0 to 192, so every accepted placement must lie
  // east of x = 96.
  const brambolt::Footprint blocked_west{0, 0, 96, 192};
  std::vector<brambolt::Placement> placed =
      bake_landblock(region, cell, 0x12340000, scenes, meshes, portal,
                     std::span(&blocked_west, 1), brambolt::BakeMode::AceCompat);
  ASSERT_FALSE(placed.empty());
  for (const brambolt::Placement& p : placed) {
    EXPECT_EQ(p.obj_id, 0x02000001u);
    EXPECT_GT(p.x, 96.0f);
  }
  // Non-null answers from an empty archive prove that the bake stored the scene and the setup's
  // mesh in the caches.
  EXPECT_NE(scenes.lookup(archive({}), 0x12000001), nullptr);
  EXPECT_NE(meshes.lookup(archive({}), 0x02000001), nullptr);

  // Observed, the same placements: its Placed candidates.
  std::vector<brambolt::Placement> observed_placed;
  size_t blocked = 0;
  // The same bake with an observer that is called for each candidate together with its fate.
  std::vector<brambolt::Placement> observed = bake_landblock(
      region, cell, 0x12340000, scenes, meshes, portal, std::span(&blocked_west, 1),
      brambolt::BakeMode::AceCompat, [&](const brambolt::Candidate& c) {
        if (c.fate == brambolt::Fate::Building) ++blocked;
        if (c.fate != brambolt::Fate::Placed) return;
        // A Placement is rebuilt from the candidate with the quaternion's x and y parts set to 0;
        // the equality below shows the plain bake yields exactly these.
        observed_placed.push_back({c.obj_id, c.x, c.y, c.z, c.qw, 0, 0, c.qz, c.scale, c.cell_x,
                                   c.cell_y, c.obj_idx});
      });
  EXPECT_EQ(observed, placed);
  EXPECT_EQ(observed_placed, placed);
  // At least one candidate was refused because of the building, so the footprint was actually
  // consulted.
  EXPECT_GT(blocked, 0u);
}

}  // namespace
}  // namespace torvanel::bake
