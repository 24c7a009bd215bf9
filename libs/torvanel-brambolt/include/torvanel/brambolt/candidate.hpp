#pragma once

#include <cstdint>
#include <string_view>

#include "torvanel/brambolt/footprint.hpp"
#include "torvanel/common/function_ref.hpp"

namespace torvanel::brambolt {

// What the bake decided about one candidate. A vertex whose scene gives
// nothing to place is one NoScene candidate; every object of a chosen scene
// is one candidate of any other fate. Listed in the order the engine tests.
enum class Fate : uint8_t {
  NoScene,    // the vertex has no scene, or an empty one (see NoSceneReason)
  Frequency,  // the object's frequency is not above the vertex's noise
  SkipFlag,   // the object carries the skip flag
  Outside,    // its position lies beyond the landblock
  Road,       // it stands in a cell the road test hits
  Slope,      // strict mode: the ground's slope is outside its allowed range
  NoModel,    // its model has no vertex list
  Building,   // its footprint meets a building's
  Object,     // its footprint meets an object accepted before it
  NonFinite,  // accepted and still blocking, but left out of the output
  Placed,     // in the output
};

// "no-scene", "frequency", "skip-flag", "outside", "road", "slope",
// "no-model", "building", "object", "non-finite", "placed".
std::string_view fate_name(Fate fate);

// Why a vertex has nothing to place.
enum class NoSceneReason : uint8_t {
  NoSceneList,     // its terrain word's type, slot or scene type is outside the region's tables
  EmptySceneList,  // its scene type lists no scenes
  SceneMissing,    // the chosen scene's record is missing or does not decode
  SceneEmpty,      // the chosen scene has no objects
};

// "no-scene-list", "empty-scene-list", "scene-missing", "scene-empty".
std::string_view no_scene_reason_name(NoSceneReason reason);

// How far the engine computed a candidate before its fate was decided. The
// values of a stage are meaningful from that stage on and zero before it.
enum class Stage : uint8_t {
  Vertex,     // cell_x, cell_y; scene_id when has_scene; reason
  Object,     // + obj_idx, obj_id
  Position,   // + x, y
  Placement,  // + z, heading, qw, qz, scale
  Footprint,  // + footprint; blocker for Building and Object
};

// The stage each fate is decided at: NoScene at Vertex; Frequency and
// SkipFlag at Object; Outside, Road and Slope at Position; NoModel at
// Placement; the rest at Footprint.
Stage stage_of(Fate fate);

// The first footprint a candidate meets, in the order they are tested:
// buildings first, then accepted objects in acceptance order.
struct Blocker {
  // Fate::Building: the building's index in the footprints given to the
  // engine.
  uint32_t building = 0;
  // Fate::Object: the blocking object, named as its placement is.
  uint32_t cell_x = 0, cell_y = 0, obj_idx = 0, obj_id = 0;

  bool operator==(const Blocker&) const = default;
};

// One candidate and the values computed for it up to its fate.
struct Candidate {
  Fate fate = Fate::NoScene;
  NoSceneReason reason = NoSceneReason::NoSceneList;  // Fate::NoScene only
  uint32_t cell_x = 0, cell_y = 0;                    // the terrain vertex
  bool has_scene = false;                             // whether a scene was chosen for the vertex
  uint32_t scene_id = 0;
  uint32_t obj_idx = 0, obj_id = 0;
  float x = 0, y = 0;
  // Strict mode only, set from the slope test on: the ground's slope under
  // (x, y) and the range the object accepts, in radians.
  bool has_slope = false;
  float slope = 0, min_slope = 0, max_slope = 0;
  float z = 0;
  float heading = 0;  // radians about the vertical axis
  float qw = 0, qz = 0;
  float scale = 0;
  Footprint footprint;
  Blocker blocker;

  bool operator==(const Candidate&) const = default;
};

// Sees each candidate once, in the engine's order, once the bake has
// decided every fate. The reference is valid only during the call.
using CandidateObserver = common::FunctionRef<void(const Candidate&)>;

}  // namespace torvanel::brambolt
