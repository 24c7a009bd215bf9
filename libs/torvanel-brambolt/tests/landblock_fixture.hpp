#pragma once

// A landblock built in memory for the engine's tests: a region whose
// vertices carry no scenery until a scene is planted on them, a few models,
// and the landblock of every kind of fate whose placements are known.

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <unordered_map>
#include <vector>

#include "torvanel/brambolt/bake.hpp"
#include "torvanel/dat/record_format.hpp"
#include "torvanel/writer/encode_region.hpp"
#include "torvanel/writer/encode_scene.hpp"

namespace torvanel::brambolt {

inline void PrintTo(const Placement& p, std::ostream* os) {
  *os << std::hexfloat << "{0x" << std::hex << p.obj_id << ", " << p.x << ", " << p.y << ", " << p.z
      << ", q(" << p.qw << ", " << p.qx << ", " << p.qy << ", " << p.qz << "), " << p.scale
      << std::dec << ", cell " << p.source_cell_x << "," << p.source_cell_y << ", obj "
      << p.source_obj_idx << "}";
}

namespace fixture {

using common::Vector3;

inline constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline constexpr uint32_t kPoint = 0x01000001;  // one vertex at its origin
inline constexpr uint32_t kBox = 0x01000002;    // x and y in [-1, 1]
inline constexpr uint32_t kBig = 0x01000003;    // x and y in [-50, 50]
inline constexpr uint32_t kNoModel = 0x01000099;

inline FootprintShape shape(std::vector<Vector3> vertices) { return FootprintShape(vertices); }

// A landblock whose vertices carry no scenery until a scene is planted on
// them. Terrain type 0 maps slot s to scene type s; scene type 0 is empty
// and every planted vertex gets a scene type of its own.
struct Landblock {
  dat::Region region;
  dat::CellLandblock cell;
  std::map<uint32_t, dat::Scene> scenes;
  std::unordered_map<uint32_t, FootprintShape> models{
      {kPoint, shape({{0, 0, 0}})},
      {kBox, shape({{-1, -1, 0}, {1, 1, 5}})},
      {kBig, shape({{-50, -50, 0}, {50, 50, 0}})},
  };
  std::vector<Footprint> buildings;

  Landblock() {
    dat::TerrainType type;
    type.scene_types = {0};
    dat::SceneDesc desc;
    desc.scene_types.resize(1);
    region = writer::minimal_region({type}, desc);
  }

  std::vector<uint32_t>& slots() { return region.terrain_desc.terrain_types[0].scene_types; }

  // Gives vertex (cx, cy) a scene of its own holding `objects`.
  void plant(uint32_t cx, uint32_t cy, std::vector<dat::ObjectDesc> objects) {
    auto& types = region.scene_desc->scene_types;
    uint32_t slot = static_cast<uint32_t>(slots().size());
    uint32_t scene_id = 0x12000000 + slot;
    slots().push_back(static_cast<uint32_t>(types.size()));
    types.emplace_back().scenes = {scene_id};
    scenes[scene_id] = dat::Scene{scene_id, std::move(objects)};
    word(cx, cy) = dat::terrain_word(0, 0, slot);
  }

  uint16_t& word(uint32_t cx, uint32_t cy) { return cell.terrain[cx * 9 + cy]; }

  const dat::Scene* scene_of(uint32_t id) const {
    auto it = scenes.find(id);
    return it == scenes.end() ? nullptr : &it->second;
  }

  const FootprintShape* model_of(uint32_t id) const {
    auto it = models.find(id);
    return it == models.end() ? nullptr : &it->second;
  }

  std::vector<Placement> bake(BakeMode mode = BakeMode::AceCompat, uint32_t key = 0) const {
    return bake_landblock_impl(
        region, cell, key, [this](uint32_t id) { return scene_of(id); },
        [this](uint32_t id) { return model_of(id); }, buildings, mode);
  }

  // The bake with every candidate the engine shows appended to `seen`.
  std::vector<Placement> bake(BakeMode mode, uint32_t key, std::vector<Candidate>& seen) const {
    return bake_landblock_impl(
        region, cell, key, [this](uint32_t id) { return scene_of(id); },
        [this](uint32_t id) { return model_of(id); }, buildings, mode,
        [&seen](const Candidate& c) { seen.push_back(c); });
  }
};

// Vertices of landblock 0x0000 whose objects are not turned (quadrant noise
// below 0.25), with their frequency noise: (3, 0) 0.182, (3, 1) 0.822,
// (0, 3) 0.223, (7, 0) 0.149, (6, 7) 0.420.

inline dat::ObjectDesc at(uint32_t obj_id, float x, float y) {
  return writer::object_desc_at(obj_id, {x, y, 0});
}

inline std::vector<uint32_t> object_indices(const std::vector<Placement>& placements) {
  std::vector<uint32_t> out;
  for (const Placement& p : placements) out.push_back(p.source_obj_idx);
  return out;
}

// Heights 2 * (c^2 + 3r + (c r mod 5)): no plane holds them, and cell (3, 1)
// has a slope of about 0.62 radians.
inline void curve(Landblock& lb) {
  for (uint32_t c = 0; c < 9; ++c) {
    for (uint32_t r = 0; r < 9; ++r) {
      lb.cell.height[c * 9 + r] = static_cast<uint8_t>(c * c + 3 * r + (c * r) % 5);
    }
  }
}

// A landblock with displaced, turned and scaled objects of every kind of
// fate; the expected placements were computed independently, operation by
// operation, with the C library's sinf, cosf, atanf and pow.
struct GoldenLandblock : Landblock {
  GoldenLandblock() {
    dat::TerrainType none, scenery;
    none.scene_types = {0};
    scenery.scene_types = {1, 2};
    dat::SceneDesc desc;
    desc.scene_types.resize(3);
    desc.scene_types[1].scenes = {0x12000001, 0x12000002, 0x12000003};
    desc.scene_types[2].scenes = {0x12000004};
    region = writer::minimal_region({none, scenery}, desc);

    for (uint32_t i = 0; i < 81; ++i) cell.height[i] = static_cast<uint8_t>((i * 29 + 7) % 97);
    for (uint32_t i : {10, 20, 30, 40, 50, 60, 70, 15, 38, 56, 72, 8, 25, 44}) {
      uint32_t slot = (i == 10 || i == 30 || i == 50) ? 1 : 0;
      cell.terrain[i] = dat::terrain_word(0, 1, slot);
    }
    for (uint32_t i : {11, 27, 35}) cell.terrain[i] |= 1;

    auto od = [](uint32_t obj, float x, float y, float frequency, float disp_x, float disp_y,
                 float min_scale, float max_scale, float rotation, float min_slope,
                 float max_slope) {
      dat::ObjectDesc d = at(obj, x, y);
      d.frequency = frequency;
      d.displace_x = disp_x;
      d.displace_y = disp_y;
      d.min_scale = min_scale;
      d.max_scale = max_scale;
      d.max_rotation = rotation;
      d.min_slope = min_slope;
      d.max_slope = max_slope;
      return d;
    };
    constexpr uint32_t kSetup = 0x02000001;
    dat::ObjectDesc skipped = od(kPoint, 0, 0, 0.99f, 0, 0, 1, 1, 0, 0, 10);
    skipped.skip_flag = 1;
    scenes[0x12000001] = {0x12000001,
                          {od(kPoint, 3, 4, 0.9f, 12, 12, 0.8f, 1.3f, 360, 0, 0.6f),
                           od(kSetup, 0, 0, 0.7f, 8, 0, 1, 1, 90, 0.2f, 1.5f),
                           od(kNoModel, 0, 0, 1, 0, 0, 1, 1, 0, 0, 10)}};
    scenes[0x12000002] = {0x12000002, {skipped, od(kPoint, 0, 0, 0.95f, 0, 10, 0.5f, 2, 0, 0, 2)}};
    scenes[0x12000003] = {0x12000003, {od(kPoint, -6, 6, 0.99f, 5, 5, 1, 1.5f, 180, 0, 0.3f)}};
    scenes[0x12000004] = {0x12000004,
                          {od(kPoint, 1, 1, 0.99f, 0, 0, 1, 1, 0, 0, 10),
                           od(kPoint, 1.5f, 1, 0.99f, 0, 0, 1, 1, 0, 0, 10),
                           od(kPoint, 10, -10, 0.99f, 0, 0, 1, 1, 0, 0, 10)}};
    models[kPoint] = shape({{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, {0.3f, -0.4f, 0}});
    models[kSetup] = shape({{0.2f, 0.1f, 0}, {-1.5f, -1, 0}, {0.7f, -0.9f, 1},
                            {1.1f, 0.4f, 0}, {1.5f, 1, 2}, {-0.6f, 0.8f, 0}});
    buildings = {{100, 100, 110, 110}};
  }
};

inline constexpr uint32_t kGoldenKey = 0xA9B40000;

}  // namespace fixture
}  // namespace torvanel::brambolt
