#include "torvanel/brambolt/bake.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "grid_point.hpp"
#include "obstacles.hpp"
#include "torvanel/brambolt/height.hpp"
#include "torvanel/brambolt/noise.hpp"
#include "torvanel/brambolt/terrain_cell.hpp"
#include "torvanel/dat/record_format.hpp"

// Positions, heights, headings and scales are single precision; noise values
// and the products that involve them are double precision and are narrowed
// exactly where written. Hashes wrap modulo 2^32. Every comparison is written
// so that NaN takes the same branch as in every other baker of the world.

namespace torvanel::brambolt {
namespace {

// Degrees to radians as the single-precision constant 0.0174533 widened.
constexpr double kDegreesToRadians = static_cast<double>(0.0174533f);

constexpr float kLandblockSize = 192.0f;
constexpr float kCellSize = 24.0f;

// Enough for a densely planted landblock, so that one allocation serves.
constexpr size_t kExpectedObjects = 256;

// Truncates toward zero; negative and NaN give 0, too large the maximum.
uint64_t saturating_u64(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

// Written out value by value, with no early exit: the values are finite
// almost always, and one test of all of them is cheaper than eight branches.
bool is_finite(const Placement& p) {
  return std::isfinite(p.x) & std::isfinite(p.y) & std::isfinite(p.z) & std::isfinite(p.qw) &
         std::isfinite(p.qx) & std::isfinite(p.qy) & std::isfinite(p.qz) &
         std::isfinite(p.scale);
}

// The candidate scene ids of terrain word `word`, or nullptr when its terrain
// type, scene slot or scene type lies outside the region's tables.
const std::vector<uint32_t>* scene_list(const dat::Region& region, uint16_t word) {
  const auto& terrain_types = region.terrain_desc.terrain_types;
  const uint32_t terrain_type = dat::terrain_type(word);
  if (terrain_type >= terrain_types.size()) return nullptr;
  const auto& slots = terrain_types[terrain_type].scene_types;
  const uint32_t slot = dat::scene_slot(word);
  if (slot >= slots.size()) return nullptr;
  const auto& scene_types = region.scene_desc->scene_types;
  uint32_t scene_type = slots[slot];
  if (scene_type >= scene_types.size()) return nullptr;
  return &scene_types[scene_type].scenes;
}

// Bit i set when object i of `group` (at most 64 objects, at least one)
// appears at a vertex whose frequency noise is `noise_frequency`: when its
// frequency is above the noise. The first eight are tested without a
// branch, as most scenes hold fewer: a loop of as many rounds as the scene
// has objects would end at a different count at almost every vertex.
uint64_t appearing(std::span<const dat::ObjectDesc> group, double noise_frequency) {
  const size_t n = group.size();
  uint64_t bits = 0;
#pragma GCC unroll 8
  for (size_t i = 0; i < 8; ++i) {
    const bool above = static_cast<double>(group[std::min(i, n - 1)].frequency) > noise_frequency;
    bits |= static_cast<uint64_t>(above && i < n) << i;
  }
  for (size_t i = 8; i < n; ++i) {
    bits |= uint64_t{static_cast<double>(group[i].frequency) > noise_frequency} << i;
  }
  return bits;
}

// The observer policies of the loop. Unobserved reports nothing, so the
// candidate record is never read and its upkeep compiles away.
struct Unobserved {
  static constexpr bool kActive = false;
  void operator()(const Candidate&) const {}
};

struct Observed {
  static constexpr bool kActive = true;
  CandidateObserver observer;
  void operator()(const Candidate& candidate) const { observer(candidate); }
};

// An accepted object as a later candidate's blocker names it.
struct AcceptedObject {
  uint32_t cell_x, cell_y, obj_idx, obj_id;
};

// The bake, reporting to `observe`. Flattened: the small helpers it calls
// (the output's push_back, the obstacles' add) are inlined into both
// instantiations, as the inliner would not do for two callers, so that the
// unobserved bake runs as fast as a loop without observer.
template <class Observer>
[[gnu::flatten]] std::vector<Placement> bake(const dat::Region& region,
                                             const dat::CellLandblock& cell, uint32_t key,
                                             SceneLookup scenes, ModelLookup models,
                                             std::span<const Footprint> buildings, BakeMode mode,
                                             const Observer& observe) {
  if (!region.scene_desc) return {};
  const HeightGrid heights = vertex_heights(region, cell);
  CellSlopes slopes(heights);
  // Made at the first height asked, in the mode that asks.
  std::optional<TrianglePlanes> planes;
  const auto& terrain = cell.terrain;
  const uint32_t landblock_id = key >> 16;
  const uint32_t lb_x = key >> 24;
  const uint32_t lb_y = (key >> 16) & 0xFF;

  // The buildings, then every accepted object's footprint in acceptance
  // order: the order in which candidates are tested against them.
  Obstacles obstacles(buildings.size() + kExpectedObjects);
  for (const Footprint& building : buildings) obstacles.add(building);
  std::vector<Placement> out;
  out.reserve(kExpectedObjects);
  // Observed only: the accepted objects, in the order of their footprints.
  std::vector<AcceptedObject> accepted;

  for (uint32_t i = 0; i < terrain.size(); ++i) {
    const uint32_t cx = i / 9, cy = i % 9;
    Candidate c;
    c.cell_x = cx;
    c.cell_y = cy;
    auto no_scene = [&](NoSceneReason reason) {
      c.fate = Fate::NoScene;
      c.reason = reason;
      observe(c);
    };

    const std::vector<uint32_t>* candidates = scene_list(region, terrain[i]);
    if (candidates == nullptr) {
      no_scene(NoSceneReason::NoSceneList);
      continue;
    }
    if (candidates->empty()) {
      no_scene(NoSceneReason::EmptySceneList);
      continue;
    }

    const uint32_t gx = lb_x * 8 + cx, gy = lb_y * 8 + cy;

    const uint32_t n = static_cast<uint32_t>(candidates->size());
    uint64_t j = saturating_u64(static_cast<double>(n) * noise(scene_hash(gx, gy)));
    if (j >= n) j = 0;
    c.has_scene = true;
    c.scene_id = (*candidates)[j];
    const dat::Scene* scene = scenes(c.scene_id);
    if (scene == nullptr) {
      no_scene(NoSceneReason::SceneMissing);
      continue;
    }
    if (scene->objects.empty()) {
      no_scene(NoSceneReason::SceneEmpty);
      continue;
    }

    const VertexNoise vertex = VertexNoise::at(gx, gy);
    const float ox = kCellSize * static_cast<float>(cx);
    const float oy = kCellSize * static_cast<float>(cy);
    const Candidate at_vertex = c;

    // The vertex turns all its objects by the same quarter turns, 0 to 3,
    // counted without a branch: the noise is a coin toss per vertex. The
    // turned displacement (ex, ey) is (dx, dy), (-dy, dx), (-dx, -dy) or
    // (dy, -dx), picked below from {dx, dy, -dx, -dy} at these two places.
    const uint32_t quarters = uint32_t{!(vertex.quadrant < 0.25)} +
                              uint32_t{!(vertex.quadrant < 0.5)} +
                              uint32_t{!(vertex.quadrant < 0.75)};
    const uint32_t turned_x = (4 - quarters) % 4, turned_y = (5 - quarters) % 4;

    // The objects in groups of up to 64. Unobserved, the loop visits only
    // the objects that appear at the vertex; observed, every object, so that
    // each one's fate is reported in order.
    const std::span<const dat::ObjectDesc> objects = scene->objects;
    for (size_t first = 0; first < objects.size(); first += 64) {
      const std::span<const dat::ObjectDesc> group =
          objects.subspan(first, std::min<size_t>(64, objects.size() - first));
      const uint64_t appears = appearing(group, vertex.frequency);
      const uint64_t every = group.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << group.size()) - 1;
      for (uint64_t visit = Observer::kActive ? every : appears; visit != 0; visit &= visit - 1) {
        const uint32_t in_group = static_cast<uint32_t>(std::countr_zero(visit));
        const uint32_t k = static_cast<uint32_t>(first) + in_group;
        const dat::ObjectDesc& d = group[in_group];
        c = at_vertex;
        c.obj_idx = k;
        c.obj_id = d.obj_id;
        auto decide = [&](Fate fate) {
          c.fate = fate;
          observe(c);
        };
        if ((appears >> in_group & 1) == 0) {
          decide(Fate::Frequency);
          continue;
        }
        if (d.skip_flag != 0) {
          decide(Fate::SkipFlag);
          continue;
        }

        // Displacement within the cell; a NaN range counts as positive.
        float dx = d.frame.origin.x;
        if (!(d.displace_x <= 0.0f)) {
          const double offset = static_cast<double>(d.displace_x) * vertex.object(k, kSaltDisplaceX);
          dx = static_cast<float>(static_cast<double>(d.frame.origin.x) + offset);
        }
        float dy = d.frame.origin.y;
        if (!(d.displace_y <= 0.0f)) {
          const double offset = static_cast<double>(d.displace_y) * vertex.object(k, kSaltDisplaceY);
          dy = static_cast<float>(static_cast<double>(d.frame.origin.y) + offset);
        }

        // Picked by index, not by branches: the quarter is a coin toss per
        // vertex that no predictor guesses.
        const float turned[4] = {dx, dy, -dx, -dy};
        const float px = turned[turned_x] + ox;
        const float py = turned[turned_y] + oy;
        c.x = px;
        c.y = py;
        if (px > kLandblockSize || px < 0.0f || py < 0.0f || py > kLandblockSize) {
          decide(Fate::Outside);
          continue;
        }

        const GridPoint point = grid_point(px, py);
        if (is_road_cell(terrain, point.cell_x, point.cell_y)) {
          decide(Fate::Road);
          continue;
        }

        float z;
        if (mode == BakeMode::Strict) {
          const float slope = slopes.at(point);
          c.has_slope = true;
          c.slope = slope;
          c.min_slope = d.min_slope;
          c.max_slope = d.max_slope;
          if (slope < d.min_slope || slope > d.max_slope) {
            decide(Fate::Slope);
            continue;
          }
          z = bilinear_height_at(heights, point);
        } else {
          if (!planes) planes.emplace(heights, landblock_id);
          z = planes->height_at(point);
        }

        // An object that may not turn keeps heading +0, whose sine (+0) and
        // cosine (1) are exact and need no call.
        const bool turns = !(d.max_rotation <= 0.0f);
        float heading = 0.0f;
        float qw = 1.0f, qz = 0.0f;
        if (turns) {
          heading = static_cast<float>((static_cast<double>(d.max_rotation) *
                                        vertex.object(k, kSaltHeading)) *
                                       kDegreesToRadians);
          qw = cosf(heading * 0.5f);
          qz = sinf(heading * 0.5f);
        }

        float scale = d.max_scale;
        if (d.min_scale != d.max_scale) {
          scale = static_cast<float>(
              std::pow(static_cast<double>(d.max_scale) / static_cast<double>(d.min_scale),
                       vertex.object(k, kSaltScale)) *
              static_cast<double>(d.min_scale));
        }
        c.z = z;
        c.heading = heading;
        c.qw = qw;
        c.qz = qz;
        c.scale = scale;

        const FootprintShape* model = models(d.obj_id);
        if (model == nullptr) {
          decide(Fate::NoModel);
          continue;
        }
        const float sin_h = turns ? sinf(heading) : 0.0f;
        const float cos_h = turns ? cosf(heading) : 1.0f;
        const Footprint box = place_footprint(*model, scale, sin_h, cos_h, px, py);
        c.footprint = box;
        if (obstacles.overlaps(box)) {
          if constexpr (Observer::kActive) {
            const size_t at = obstacles.first_overlap(box);
            if (at < buildings.size()) {
              c.blocker.building = static_cast<uint32_t>(at);
              decide(Fate::Building);
            } else {
              const AcceptedObject& blocker = accepted[at - buildings.size()];
              c.blocker = {0, blocker.cell_x, blocker.cell_y, blocker.obj_idx, blocker.obj_id};
              decide(Fate::Object);
            }
          }
          continue;
        }

        obstacles.add(box);
        if constexpr (Observer::kActive) accepted.push_back({cx, cy, k, d.obj_id});
        const Placement placement{d.obj_id, px, py, z, qw, 0.0f, 0.0f, qz, scale, cx, cy, k};
        // The object still blocks later ones, but a non-finite value has no
        // place in the output.
        if (is_finite(placement)) {
          out.push_back(placement);
          decide(Fate::Placed);
        } else {
          decide(Fate::NonFinite);
        }
      }
    }
  }
  return out;
}

}  // namespace

std::vector<Placement> bake_landblock_impl(const dat::Region& region,
                                           const dat::CellLandblock& cell, uint32_t key,
                                           SceneLookup scenes, ModelLookup models,
                                           std::span<const Footprint> buildings, BakeMode mode) {
  return bake(region, cell, key, scenes, models, buildings, mode, Unobserved{});
}

std::vector<Placement> bake_landblock_impl(const dat::Region& region,
                                           const dat::CellLandblock& cell, uint32_t key,
                                           SceneLookup scenes, ModelLookup models,
                                           std::span<const Footprint> buildings, BakeMode mode,
                                           CandidateObserver observer) {
  return bake(region, cell, key, scenes, models, buildings, mode, Observed{observer});
}

}  // namespace torvanel::brambolt
