/*
 * Per-id caches of decoded portal records for the bake, and the building footprints and landblock
 * bakes built on them. SceneCache and MeshCache each store, under a record id, either the decoded
 * value or its absence, so a later lookup of that id never touches the archive again. A mesh is
 * gathered by the id's top byte: one graphics object's vertices, or the vertices of all a setup's
 * parts. Building footprints are laid out from those meshes with each building's heading.
 * bake_landblock hands both caches to brambolt::bake_landblock_impl as lookup callbacks.
 */
#include "torvanel/bake/caches.hpp"

#include <cmath>

#include "torvanel/dat/file_type/gfx_obj.hpp"
#include "torvanel/dat/file_type/setup_model.hpp"

namespace torvanel::bake {
namespace {

// The top byte of a model id, as MeshCache::lookup reads it with id >> 24; for example 0x0100020C
// >> 24 is 0x01 and takes the graphics-object path.
constexpr uint32_t kGfxObjKind = 0x01;
constexpr uint32_t kSetupKind = 0x02;

// Decodes record `id` with `T::unpack`; nothing when the record is missing
// or does not decode. Neither failure is an error of the bake.
template <class T>
std::optional<T> fetch(const dat::DatDatabase& portal, uint32_t id) {
  auto bytes = portal.get_file(id);
  if (!bytes) return std::nullopt;
  auto record = T::unpack(*bytes);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// A setup's vertices are those of every part that yields some, in part order; parts that are
// missing or have no vertices add nothing. Nothing comes back when the setup does not decode or no
// part contributes a vertex.
std::optional<std::vector<common::Vector3>> setup_mesh(const dat::DatDatabase& portal,
                                                       uint32_t id) {
  auto setup = fetch<dat::SetupModel>(portal, id);
  if (!setup) return std::nullopt;
  // The parts' vertices as stored, each in its own part's frame.
  std::vector<common::Vector3> vertices;
  for (uint32_t part : setup->parts) {
    auto mesh = gfx_local_mesh(portal, part);
    if (mesh) vertices.insert(vertices.end(), mesh->begin(), mesh->end());
  }
  if (vertices.empty()) return std::nullopt;
  return vertices;
}

}  // namespace

// Misses are cached too. A record that is absent or does not decode is kept as an empty optional,
// so every later lookup of that id returns nullptr at once.
const dat::Scene* SceneCache::lookup(const dat::DatDatabase& portal, uint32_t id) {
  const std::optional<dat::Scene>* scene = scenes_.find(id);
  if (scene == nullptr) scene = scenes_.try_emplace(id, fetch<dat::Scene>(portal, id)).first;
  return *scene ? &**scene : nullptr;
}

// On a first lookup of an id, its kind picks how vertices are gathered and the result is stored
// whether or not a shape was made. Later lookups only read the stored entry.
const brambolt::FootprintShape* MeshCache::lookup(const dat::DatDatabase& portal, uint32_t id) {
  const std::optional<brambolt::FootprintShape>* shape = meshes_.find(id);
  if (shape == nullptr) {
    std::optional<std::vector<common::Vector3>> mesh;
    switch (id >> 24) {
      case kGfxObjKind: mesh = gfx_local_mesh(portal, id); break;
      case kSetupKind: mesh = setup_mesh(portal, id); break;
      default: break;  // no other kind of model has vertices
    }
    std::optional<brambolt::FootprintShape> made;
    // With no vertices `made` stays empty, and the id is remembered as having no shape.
    if (mesh) made.emplace(*mesh);
    shape = meshes_.try_emplace(id, std::move(made)).first;
  }
  return *shape ? &**shape : nullptr;
}

// Vertex origins in the order the vertex array yields them, in the object's own frame. A record
// that is missing, does not decode or has no vertices gives nothing rather than an empty list, so
// callers judge "no mesh" by the optional alone.
std::optional<std::vector<common::Vector3>> gfx_local_mesh(const dat::DatDatabase& portal,
                                                           uint32_t id) {
  auto gfx = fetch<dat::GfxObj>(portal, id);
  if (!gfx || gfx->vertex_array.vertices.empty()) return std::nullopt;
  std::vector<common::Vector3> vertices;
  vertices.reserve(gfx->vertex_array.vertices.size());
  for (const auto& [vertex_id, vertex] : gfx->vertex_array.vertices) {
    vertices.push_back(vertex.origin);
  }
  return vertices;
}

// Footprints follow building order, and a building whose model has no shape is skipped. sources[k]
// holds the building's index in info.buildings and its model id for footprints[k], so the two
// vectors stay parallel. For example, with buildings 0, 1 and 2 where 1 has no mesh, the sources
// name indices 0 and 2.
BuildingFootprints building_footprints_with_sources(const dat::LandblockInfo& info,
                                                    MeshCache& meshes,
                                                    const dat::DatDatabase& portal) {
  BuildingFootprints out;
  out.footprints.reserve(info.buildings.size());
  out.sources.reserve(info.buildings.size());
  for (uint32_t i = 0; i < info.buildings.size(); ++i) {
    const dat::BuildInfo& building = info.buildings[i];
    const brambolt::FootprintShape* mesh = meshes.lookup(portal, building.model_id);
    if (mesh == nullptr) continue;
    // Only the orientation's z and w enter the heading below. For a turn t about the vertical
    // axis, w = cos(t/2) and z = sin(t/2), so twice atan2(z, w) gives t back. For example, w = z =
    // 0.707107 gives 2 × 0.785398 = 1.570796.
    const common::Frame& frame = building.frame;
    // The frame's turn about the vertical axis, in single precision.
    const float heading = 2.0f * atan2f(frame.orientation.z, frame.orientation.w);
    // Buildings are not scaled; a scale of 1 changes no coordinate.
    out.footprints.push_back(brambolt::place_footprint(*mesh, 1.0f, sinf(heading), cosf(heading),
                                                       frame.origin.x, frame.origin.y));
    out.sources.push_back({i, building.model_id});
  }
  return out;
}

std::vector<brambolt::Footprint> building_footprints(const dat::LandblockInfo& info,
                                                     MeshCache& meshes,
                                                     const dat::DatDatabase& portal) {
  return building_footprints_with_sources(info, meshes, portal).footprints;
}

std::vector<brambolt::Placement> bake_landblock(const dat::Region& region,
                                                const dat::CellLandblock& cell, uint32_t key,
                                                SceneCache& scenes, MeshCache& meshes,
                                                const dat::DatDatabase& portal,
                                                std::span<const brambolt::Footprint> buildings,
                                                brambolt::BakeMode mode) {
  // The lambdas capture the caller's caches by reference, so every scene and mesh the engine asks
  // for lands in those caches and is reused by later bakes that share them.
  auto scene_of = [&](uint32_t id) { return scenes.lookup(portal, id); };
  auto mesh_of = [&](uint32_t id) { return meshes.lookup(portal, id); };
  return brambolt::bake_landblock_impl(region, cell, key, scene_of, mesh_of, buildings, mode);
}

std::vector<brambolt::Placement> bake_landblock(const dat::Region& region,
                                                const dat::CellLandblock& cell, uint32_t key,
                                                SceneCache& scenes, MeshCache& meshes,
                                                const dat::DatDatabase& portal,
                                                std::span<const brambolt::Footprint> buildings,
                                                brambolt::BakeMode mode,
                                                brambolt::CandidateObserver observer) {
  // Identical to the overload above except that `observer` is passed through to the engine.
  auto scene_of = [&](uint32_t id) { return scenes.lookup(portal, id); };
  auto mesh_of = [&](uint32_t id) { return meshes.lookup(portal, id); };
  return brambolt::bake_landblock_impl(region, cell, key, scene_of, mesh_of, buildings, mode,
                                       observer);
}

}  // namespace torvanel::bake
