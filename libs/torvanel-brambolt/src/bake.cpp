#include "torvanel/brambolt/bake.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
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
// frequency, widened to double, is above the noise (never when NaN). The
// first eight are tested two at a time and without a branch, as most scenes
// hold fewer: a loop of as many rounds as the scene has objects would end
// at a different count at almost every vertex.
uint64_t appearing(std::span<const dat::ObjectDesc> group, double noise_frequency) {
  const size_t n = group.size();
  auto frequency = [&](size_t i) { return group[std::min(i, n - 1)].frequency; };
  const __m128d noise = _mm_set1_pd(noise_frequency);
  uint64_t bits = 0;
#pragma GCC unroll 4
  for (size_t i = 0; i < 8; i += 2) {
    const __m128d pair = _mm_cvtps_pd(_mm_setr_ps(frequency(i), frequency(i + 1), 0.0f, 0.0f));
    bits |= static_cast<uint64_t>(_mm_movemask_pd(_mm_cmpgt_pd(pair, noise))) << i;
  }
  if (n < 8) return bits & ((uint64_t{1} << n) - 1);
  for (size_t i = 8; i < n; ++i) {
    bits |= uint64_t{static_cast<double>(group[i].frequency) > noise_frequency} << i;
  }
  return bits;
}

// The observer policies of the bake. Unobserved keeps no record of the
// candidates, so their upkeep compiles away.
struct Unobserved {
  static constexpr bool kActive = false;
  void operator()(const Candidate&) const {}
};

struct Observed {
  static constexpr bool kActive = true;
  CandidateObserver observer;
  void operator()(const Candidate& candidate) const { observer(candidate); }
};

// What a vertex offers: a scene of at least one object, or why it has none.
struct VertexScene {
  const dat::Scene* scene = nullptr;
  NoSceneReason reason = NoSceneReason::NoSceneList;  // when scene is null
  bool has_scene = false;                             // whether a scene id was chosen
  uint32_t scene_id = 0;
};

// An object that stands on open ground, waiting for its placement values,
// its footprint and the collision test.
struct Pending {
  // Left unset: each stage writes the fields it hands on before they are
  // read, and most places are written again before they are used at all.
  Pending() {}

  const dat::ObjectDesc* desc;
  GridPoint point;
  uint32_t cell_x, cell_y, obj_idx;
  // Its vertex's streams for its heading and scale.
  double heading_noise, scale_noise;
  // Observed only: its candidate's index in the record of candidates.
  size_t candidate;
  // From the placement stage on.
  float z, heading, qw, qz, scale;
  const FootprintShape* model;
  Footprint box;
};

// The bake of one landblock, in stages over all its vertices and objects:
// the scene of every vertex; the objects the scenes offer, down to those
// standing on open ground; their placement values and footprints; then, in
// order, the collision test, the one step that depends on the objects
// before. Until then each stage decides each vertex or object by itself, so
// its loop carries no dependence from one to the next and the processor
// overlaps them. Observed, every candidate is recorded in engine order when
// first met, its values and fate filled in by the stage that decides it.
template <class Observer>
class LandblockBake {
 public:
  LandblockBake(const dat::Region& region, const dat::CellLandblock& cell, uint32_t key,
                BakeMode mode)
      : region_(region),
        terrain_(cell.terrain),
        heights_(vertex_heights(region, cell)),
        landblock_id_(key >> 16),
        lb_x_(key >> 24),
        lb_y_((key >> 16) & 0xFF),
        mode_(mode),
        pending_(kExpectedObjects) {}

  void find_scenes(SceneLookup scenes);
  void offer_objects();
  void test_slopes();
  void place(ModelLookup models);
  std::vector<Placement> settle(std::span<const Footprint> buildings);

  // Observed only: every candidate, in engine order.
  const std::vector<Candidate>& candidates() const { return candidates_; }

 private:
  void record(const Candidate& c) {
    if constexpr (Observer::kActive) candidates_.push_back(c);
  }
  void offer_group(const Candidate& at_vertex, const VertexNoise& vertex,
                   std::span<const dat::ObjectDesc> group, uint32_t first);

  const dat::Region& region_;
  const std::array<uint16_t, dat::CellLandblock::kVertices>& terrain_;
  const HeightGrid heights_;
  const uint32_t landblock_id_, lb_x_, lb_y_;
  const BakeMode mode_;
  std::array<VertexScene, dat::CellLandblock::kVertices> scenes_;
  std::vector<Candidate> candidates_;
  // The objects standing on open ground are pending_[0, open_); the places
  // after them are room to write the next object before it is judged.
  std::vector<Pending> pending_;
  size_t open_ = 0;
};

// The lookups of different vertices do not depend on each other, and made
// apart from the objects' loops they overlap.
template <class Observer>
void LandblockBake<Observer>::find_scenes(SceneLookup scenes) {
  for (uint32_t i = 0; i < terrain_.size(); ++i) {
    VertexScene& v = scenes_[i];
    const std::vector<uint32_t>* scene_ids = scene_list(region_, terrain_[i]);
    if (scene_ids == nullptr) continue;
    if (scene_ids->empty()) {
      v.reason = NoSceneReason::EmptySceneList;
      continue;
    }
    const uint32_t gx = lb_x_ * 8 + i / 9, gy = lb_y_ * 8 + i % 9;
    const uint32_t n = static_cast<uint32_t>(scene_ids->size());
    uint64_t j = saturating_u64(static_cast<double>(n) * noise(scene_hash(gx, gy)));
    if (j >= n) j = 0;
    v.has_scene = true;
    v.scene_id = (*scene_ids)[j];
    v.scene = scenes(v.scene_id);
    v.reason = NoSceneReason::SceneMissing;
    if (v.scene != nullptr && v.scene->objects.empty()) {
      v.scene = nullptr;
      v.reason = NoSceneReason::SceneEmpty;
    }
  }
}

template <class Observer>
void LandblockBake<Observer>::offer_objects() {
  for (uint32_t i = 0; i < terrain_.size(); ++i) {
    const VertexScene& v = scenes_[i];
    Candidate c;
    c.cell_x = i / 9;
    c.cell_y = i % 9;
    c.has_scene = v.has_scene;
    c.scene_id = v.scene_id;
    if (v.scene == nullptr) {
      c.fate = Fate::NoScene;
      c.reason = v.reason;
      record(c);
      continue;
    }
    // The objects in groups of up to 64.
    const VertexNoise vertex = VertexNoise::at(lb_x_ * 8 + c.cell_x, lb_y_ * 8 + c.cell_y);
    const std::span<const dat::ObjectDesc> objects = v.scene->objects;
    for (size_t first = 0; first < objects.size(); first += 64) {
      offer_group(c, vertex, objects.subspan(first, std::min<size_t>(64, objects.size() - first)),
                  static_cast<uint32_t>(first));
    }
  }
  pending_.resize(open_);
}

// Unobserved, visits only the objects that appear at the vertex; observed,
// every object, so that each one's fate is recorded in order.
template <class Observer>
void LandblockBake<Observer>::offer_group(const Candidate& at_vertex, const VertexNoise& vertex,
                                          std::span<const dat::ObjectDesc> group,
                                          uint32_t first) {
  const uint32_t cx = at_vertex.cell_x, cy = at_vertex.cell_y;
  const float ox = kCellSize * static_cast<float>(cx);
  const float oy = kCellSize * static_cast<float>(cy);
  // The vertex turns all its objects by the same quarter turns, 0 to 3,
  // counted without a branch: the noise is a coin toss per vertex. The
  // turned displacement (ex, ey) is (dx, dy), (-dy, dx), (-dx, -dy) or
  // (dy, -dx), picked below from {dx, dy, -dx, -dy} at these two places.
  const uint32_t quarters = uint32_t{!(vertex.quadrant < 0.25)} +
                            uint32_t{!(vertex.quadrant < 0.5)} +
                            uint32_t{!(vertex.quadrant < 0.75)};
  const uint32_t turned_x = (4 - quarters) % 4, turned_y = (5 - quarters) % 4;

  const uint64_t appears = appearing(group, vertex.frequency);
  const uint64_t every = group.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << group.size()) - 1;
  if (pending_.size() < open_ + group.size()) pending_.resize(2 * (open_ + group.size()));
  for (uint64_t visit = Observer::kActive ? every : appears; visit != 0; visit &= visit - 1) {
    const uint32_t in_group = static_cast<uint32_t>(std::countr_zero(visit));
    const uint32_t k = first + in_group;
    const dat::ObjectDesc& d = group[in_group];
    Candidate c = at_vertex;
    c.obj_idx = k;
    c.obj_id = d.obj_id;
    if ((appears >> in_group & 1) == 0 || d.skip_flag != 0) {
      c.fate = (appears >> in_group & 1) == 0 ? Fate::Frequency : Fate::SkipFlag;
      record(c);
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

    // Whether it stands on the landblock (a NaN coordinate does) and off
    // the road, found without a branch: where each object lands is a coin
    // toss too. The object is written to the next free place either way,
    // and kept there only when it stands on open ground.
    const bool inside =
        !((px > kLandblockSize) | (px < 0.0f) | (py < 0.0f) | (py > kLandblockSize));
    const GridPoint point = grid_point_on_landblock(px, py);
    const bool road = is_road_cell(terrain_, point.cell_x, point.cell_y);
    Pending& p = pending_[open_];
    p.desc = &d;
    p.point = point;
    p.cell_x = cx;
    p.cell_y = cy;
    p.obj_idx = k;
    p.heading_noise = vertex.object(k, kSaltHeading);
    p.scale_noise = vertex.object(k, kSaltScale);
    open_ += inside & !road;
    if constexpr (Observer::kActive) {
      p.candidate = candidates_.size();
      c.x = px;
      c.y = py;
      // On open ground, the later stages decide its fate.
      if (!inside) c.fate = Fate::Outside;
      if (inside && road) c.fate = Fate::Road;
      record(c);
    }
  }
}

// Strict mode keeps only the objects that accept the slope of their ground.
template <class Observer>
void LandblockBake<Observer>::test_slopes() {
  CellSlopes slopes(heights_);
  size_t kept = 0;
  for (const Pending& p : pending_) {
    const dat::ObjectDesc& d = *p.desc;
    const float slope = slopes.at(p.point);
    const bool accepted = !(slope < d.min_slope || slope > d.max_slope);
    if constexpr (Observer::kActive) {
      Candidate& c = candidates_[p.candidate];
      c.has_slope = true;
      c.slope = slope;
      c.min_slope = d.min_slope;
      c.max_slope = d.max_slope;
      if (!accepted) c.fate = Fate::Slope;
    }
    pending_[kept] = p;
    kept += accepted;
  }
  pending_.resize(kept);
}

template <class Observer>
void LandblockBake<Observer>::place(ModelLookup models) {
  // Made only when an object asks for a height.
  std::optional<TrianglePlanes> planes;
  if (mode_ == BakeMode::AceCompat && !pending_.empty()) planes.emplace(heights_, landblock_id_);
  for (Pending& p : pending_) {
    const dat::ObjectDesc& d = *p.desc;
    p.z = mode_ == BakeMode::Strict ? bilinear_height_at(heights_, p.point)
                                    : planes->height_at(p.point);

    // An object that may not turn keeps heading +0, whose sine (+0) and
    // cosine (1) are exact and need no call.
    const bool turns = !(d.max_rotation <= 0.0f);
    p.heading = 0.0f;
    p.qw = 1.0f;
    p.qz = 0.0f;
    if (turns) {
      p.heading = static_cast<float>((static_cast<double>(d.max_rotation) * p.heading_noise) *
                                     kDegreesToRadians);
      p.qw = cosf(p.heading * 0.5f);
      p.qz = sinf(p.heading * 0.5f);
    }

    p.scale = d.max_scale;
    if (d.min_scale != d.max_scale) {
      p.scale = static_cast<float>(
          std::pow(static_cast<double>(d.max_scale) / static_cast<double>(d.min_scale),
                   p.scale_noise) *
          static_cast<double>(d.min_scale));
    }

    if constexpr (Observer::kActive) {
      Candidate& c = candidates_[p.candidate];
      c.z = p.z;
      c.heading = p.heading;
      c.qw = p.qw;
      c.qz = p.qz;
      c.scale = p.scale;
    }

    p.model = models(d.obj_id);
    if (p.model == nullptr) continue;
    const float sin_h = turns ? sinf(p.heading) : 0.0f;
    const float cos_h = turns ? cosf(p.heading) : 1.0f;
    p.box = place_footprint(*p.model, p.scale, sin_h, cos_h, p.point.x, p.point.y);
  }
}

// Tests each footprint against the buildings' and then every accepted
// object's, in acceptance order.
template <class Observer>
std::vector<Placement> LandblockBake<Observer>::settle(std::span<const Footprint> buildings) {
  Obstacles obstacles(buildings.size() + pending_.size());
  for (const Footprint& building : buildings) obstacles.add(building);
  std::vector<Placement> out;
  out.reserve(pending_.size());
  // Observed only: the accepted objects, in the order of their footprints.
  std::vector<const Pending*> accepted;
  for (const Pending& p : pending_) {
    Candidate* c = Observer::kActive ? &candidates_[p.candidate] : nullptr;
    auto decide = [&](Fate fate) {
      if constexpr (Observer::kActive) c->fate = fate;
    };
    if (p.model == nullptr) {
      decide(Fate::NoModel);
      continue;
    }
    if constexpr (Observer::kActive) c->footprint = p.box;
    if (obstacles.overlaps(p.box)) {
      if constexpr (Observer::kActive) {
        const size_t at = obstacles.first_overlap(p.box);
        if (at < buildings.size()) {
          c->blocker.building = static_cast<uint32_t>(at);
          decide(Fate::Building);
        } else {
          const Pending& blocker = *accepted[at - buildings.size()];
          c->blocker = {0, blocker.cell_x, blocker.cell_y, blocker.obj_idx, blocker.desc->obj_id};
          decide(Fate::Object);
        }
      }
      continue;
    }

    obstacles.add(p.box);
    if constexpr (Observer::kActive) accepted.push_back(&p);
    const Placement placement{p.desc->obj_id, p.point.x, p.point.y, p.z,      p.qw,     0.0f,
                              0.0f,           p.qz,      p.scale,   p.cell_x, p.cell_y, p.obj_idx};
    // The object still blocks later ones, but a non-finite value has no
    // place in the output.
    if (is_finite(placement)) {
      out.push_back(placement);
      decide(Fate::Placed);
    } else {
      decide(Fate::NonFinite);
    }
  }
  return out;
}

// Flattened: the stages and the small helpers they call (the output's
// push_back, the obstacles' add) are inlined into both instantiations, as
// the inliner would not do for two callers, so that the unobserved bake
// runs as fast as one without observer.
template <class Observer>
[[gnu::flatten]] std::vector<Placement> bake(const dat::Region& region,
                                             const dat::CellLandblock& cell, uint32_t key,
                                             SceneLookup scenes, ModelLookup models,
                                             std::span<const Footprint> buildings, BakeMode mode,
                                             const Observer& observe) {
  if (!region.scene_desc) return {};
  LandblockBake<Observer> bake(region, cell, key, mode);
  bake.find_scenes(scenes);
  bake.offer_objects();
  if (mode == BakeMode::Strict) bake.test_slopes();
  bake.place(models);
  std::vector<Placement> out = bake.settle(buildings);
  for (const Candidate& c : bake.candidates()) observe(c);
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
