/*
 * Maps each placement fate and each no-scene reason to a fixed text name, and each fate to the
 * stage of the placement pipeline that decides it. The three functions are independent lookups
 * with no shared state.
 */
#include "torvanel/brambolt/candidate.hpp"

#include <utility>

namespace torvanel::brambolt {

std::string_view fate_name(Fate fate) {
  switch (fate) {
    case Fate::NoScene: return "no-scene";
    case Fate::Frequency: return "frequency";
    case Fate::SkipFlag: return "skip-flag";
    case Fate::Outside: return "outside";
    case Fate::Road: return "road";
    case Fate::Slope: return "slope";
    case Fate::NoModel: return "no-model";
    case Fate::Building: return "building";
    case Fate::Object: return "object";
    case Fate::NonFinite: return "non-finite";
    case Fate::Placed: return "placed";
  }
  // Every enumerator returns above, so this is reached only for a value outside the enumeration,
  // which is undefined behaviour; callers must pass a real enumerator.
  std::unreachable();
}

std::string_view no_scene_reason_name(NoSceneReason reason) {
  switch (reason) {
    case NoSceneReason::NoSceneList: return "no-scene-list";
    case NoSceneReason::EmptySceneList: return "empty-scene-list";
    case NoSceneReason::SceneMissing: return "scene-missing";
    case NoSceneReason::SceneEmpty: return "scene-empty";
  }
  std::unreachable();
}

// Several fates share a stage: Frequency and SkipFlag both give Object, and Building through
// Placed all give Footprint.
Stage stage_of(Fate fate) {
  switch (fate) {
    case Fate::NoScene: return Stage::Vertex;
    case Fate::Frequency:
    case Fate::SkipFlag: return Stage::Object;
    case Fate::Outside:
    case Fate::Road:
    case Fate::Slope: return Stage::Position;
    case Fate::NoModel: return Stage::Placement;
    case Fate::Building:
    case Fate::Object:
    case Fate::NonFinite:
    case Fate::Placed: return Stage::Footprint;
  }
  std::unreachable();
}

}  // namespace torvanel::brambolt
