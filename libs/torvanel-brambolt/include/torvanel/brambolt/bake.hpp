#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "torvanel/brambolt/bake_mode.hpp"
#include "torvanel/brambolt/candidate.hpp"
#include "torvanel/brambolt/footprint.hpp"
#include "torvanel/common/function_ref.hpp"
#include "torvanel/common/math.hpp"
#include "torvanel/dat/file_type/region.hpp"
#include "torvanel/dat/file_type/scene.hpp"
#include "torvanel/dat/landblock.hpp"

namespace torvanel::brambolt {

// One placed scenery object. Position, height and scale are in world units,
// landblock-local; the orientation is a turn about the vertical axis.
struct Placement {
  uint32_t obj_id = 0;
  float x = 0, y = 0, z = 0;
  float qw = 1, qx = 0, qy = 0, qz = 0;
  float scale = 1;
  // The terrain vertex (column, row) and the scene's object index that
  // produced it.
  uint32_t source_cell_x = 0, source_cell_y = 0;
  uint32_t source_obj_idx = 0;

  bool operator==(const Placement&) const = default;
};

// The scene of a scene id, or nullptr when there is none. The pointer must
// stay valid for the whole bake call.
using SceneLookup = common::FunctionRef<const dat::Scene*(uint32_t scene_id)>;
// The footprint shape of a model's vertices in its own frame, or nullptr
// when the model has none. The pointer must stay valid for the whole bake
// call.
using ModelLookup = common::FunctionRef<const FootprintShape*(uint32_t model_id)>;

// Replays the scenery generation of one landblock: the objects every terrain
// vertex's scene places, in vertex order and then object order. `key` is
// the landblock id shifted left by 16 (0xXXYY0000). Objects that leave the
// landblock, stand on a road, stand on a slope they refuse (strict mode),
// have no model, or overlap a building or an object accepted before them
// are dropped. Never fails; whatever is missing drops only what depends on
// it.
std::vector<Placement> bake_landblock_impl(const dat::Region& region,
                                           const dat::CellLandblock& cell, uint32_t key,
                                           SceneLookup scenes, ModelLookup models,
                                           std::span<const Footprint> buildings, BakeMode mode);

// The same bake, showing `observer` every candidate in engine order with its
// fate and the values computed for it. The placements are those of the bake
// without an observer: the Placed candidates, in order.
std::vector<Placement> bake_landblock_impl(const dat::Region& region,
                                           const dat::CellLandblock& cell, uint32_t key,
                                           SceneLookup scenes, ModelLookup models,
                                           std::span<const Footprint> buildings, BakeMode mode,
                                           CandidateObserver observer);

}  // namespace torvanel::brambolt
