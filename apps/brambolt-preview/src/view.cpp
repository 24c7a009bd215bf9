#include "view.hpp"

#include <cmath>
#include <utility>

#include "torvanel/bake/archive_set.hpp"
#include "torvanel/bake/caches.hpp"
#include "torvanel/bake/records.hpp"
#include "torvanel/dat/database.hpp"

namespace torvanel::preview {
namespace fs = std::filesystem;
using bake::Result;

Result<LandblockView> bake_view(const fs::path& dat_dir, uint32_t region_did, uint16_t lb,
                                brambolt::BakeMode mode) {
  TV_TRY(dat::DatDatabase portal, bake::open_archive(dat_dir / bake::kPortalFile));
  TV_TRY(dat::DatDatabase cell, bake::open_archive(dat_dir / bake::kCellFile));
  TV_TRY(dat::Region region, bake::load_region(portal, region_did));
  TV_TRY(dat::CellLandblock terrain, bake::require_terrain(cell, lb));

  LandblockView view;
  view.landblock = lb;
  view.mode = mode;
  view.heights = brambolt::vertex_heights(region, terrain);
  view.terrain = terrain.terrain;
  bake::SceneCache scenes;
  bake::MeshCache meshes;
  view.buildings = bake::landblock_buildings(cell, portal, meshes, lb, view.buildings_warning);
  // The engine run through the caches, as the bake runs it, watching every
  // candidate on the way.
  auto scene_of = [&](uint32_t id) { return scenes.lookup(portal, id); };
  auto mesh_of = [&](uint32_t id) { return meshes.lookup(portal, id); };
  auto keep_dropped = [&](const brambolt::Candidate& c) {
    if (c.fate != brambolt::Fate::Placed) view.dropped.push_back(c);
  };
  const std::vector<brambolt::Placement> placements =
      brambolt::bake_landblock_impl(region, terrain, uint32_t{lb} << 16, scene_of, mesh_of,
                                    view.buildings, mode, keep_dropped);

  view.objects.reserve(placements.size());
  for (const brambolt::Placement& p : placements) {
    // A placed object always has vertices. Its heading comes back from the
    // quaternion, so the box may differ from the bake's in the last bits;
    // it is drawn, never tested.
    const brambolt::FootprintShape* mesh = meshes.lookup(portal, p.obj_id);
    const float heading = 2.0f * std::atan2(p.qz, p.qw);
    brambolt::Footprint box = mesh != nullptr
                                  ? brambolt::place_footprint(*mesh, p.scale, std::sin(heading),
                                                              std::cos(heading), p.x, p.y)
                                  : brambolt::place_footprint({}, p.scale, 0, 1, p.x, p.y);
    view.objects.push_back({p, box});
  }
  return view;
}

}  // namespace torvanel::preview
