/*
 * Runs the bake's steps for one landblock in memory and keeps every candidate. It checks the
 * archive directory, loads the Region and the landblock's terrain, gathers building footprints,
 * then bakes with a callback that records each candidate in engine order. A failure in any of the
 * first three steps is returned at once through TV_TRY.
 */
#include "explain.hpp"

#include "torvanel/bake/preflight.hpp"
#include "torvanel/bake/records.hpp"
#include "torvanel/dat/file_type/region.hpp"
#include "torvanel/dat/landblock.hpp"

namespace torvanel::explain {

bake::Result<Explanation> explain_landblock(const std::filesystem::path& dat_dir,
                                            uint32_t region_did, uint16_t lb,
                                            brambolt::BakeMode mode) {
  TV_TRY(bake::DatDirCheck inputs, bake::check_dat_dir(dat_dir));
  TV_TRY(dat::Region region, bake::load_region(inputs.portal, region_did));
  TV_TRY(dat::CellLandblock terrain, bake::require_terrain(inputs.cell, lb));

  Explanation explanation;
  explanation.landblock = lb;
  explanation.mode = mode;
  explanation.region_did = region_did;
  bake::SceneCache scenes;
  bake::MeshCache meshes;
  bake::BuildingFootprints buildings = bake::landblock_building_footprints(
      inputs.cell, inputs.portal, meshes, lb, explanation.buildings_warning);
  explanation.buildings = std::move(buildings.sources);
  // The engine takes the landblock id in the high half of a 32-bit id, so 0xA9B4 becomes
  // 0xA9B40000.
  bake::bake_landblock(region, terrain, uint32_t{lb} << 16, scenes, meshes, inputs.portal,
                       buildings.footprints, mode,
                       [&](const brambolt::Candidate& c) { explanation.candidates.push_back(c); });
  return explanation;
}

}  // namespace torvanel::explain
