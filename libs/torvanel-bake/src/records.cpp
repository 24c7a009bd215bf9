/*
 * Fetches records by id from the portal and cell archives and unpacks them, adding the record id
 * to any error. Terrain comes in two forms: load_terrain treats a record the archive does not
 * return as absent, and require_terrain turns that absence into an error. Building footprints
 * follow the same absence rule, but they report an unpack failure through `warning` instead of
 * failing.
 */
#include "torvanel/bake/records.hpp"

#include <utility>

#include <fmt/format.h>

#include "torvanel/dat/error.hpp"

namespace torvanel::bake {

Result<dat::Region> load_region(const dat::DatDatabase& portal, uint32_t id) {
  TV_TRY_CONTEXT(std::vector<uint8_t> bytes, portal.get_file(id),
                 fmt::format("fetch Region 0x{:08X} from portal.dat", id));
  TV_TRY_CONTEXT(dat::Region region, dat::Region::unpack(bytes),
                 fmt::format("parse Region 0x{:08X}", id));
  return region;
}

Result<std::optional<dat::CellLandblock>> load_terrain(const dat::DatDatabase& cell, uint16_t lb) {
  const uint32_t id = terrain_record_id(lb);
  auto bytes = cell.get_file(id);
  // Any failure of get_file, not only a missing record, counts as no terrain here; only an unpack
  // failure is an error.
  if (!bytes) return std::nullopt;
  TV_TRY_CONTEXT(dat::CellLandblock terrain, dat::CellLandblock::unpack(*bytes),
                 fmt::format("parse CellLandblock 0x{:08X}", id));
  return terrain;
}

Result<dat::CellLandblock> require_terrain(const dat::DatDatabase& cell, uint16_t lb) {
  TV_TRY(std::optional<dat::CellLandblock> terrain, load_terrain(cell, lb));
  if (!terrain) {
    return std::unexpected(Error::msg(fmt::format(
        "LB 0x{:04X}: CellLandblock 0x{:08X} not in cell.dat", lb, terrain_record_id(lb))));
  }
  return std::move(*terrain);
}

BuildingFootprints landblock_building_footprints(const dat::DatDatabase& cell,
                                                 const dat::DatDatabase& portal,
                                                 MeshCache& meshes, uint16_t lb,
                                                 std::optional<std::string>& warning) {
  const uint32_t id = static_objects_record_id(lb);
  auto bytes = cell.get_file(id);
  if (!bytes) return {};
  auto info = dat::LandblockInfo::unpack(*bytes);
  if (!info) {
    // warning is only set here, never cleared, so a caller that reuses it across landblocks sees
    // the last failure.
    warning = fmt::format("LB 0x{:04X}: LandblockInfo 0x{:08X} parse failed: {}", lb, id,
                          dat::DatError(info.error()).text());
    return {};
  }
  return building_footprints_with_sources(*info, meshes, portal);
}

std::vector<brambolt::Footprint> landblock_buildings(const dat::DatDatabase& cell,
                                                     const dat::DatDatabase& portal,
                                                     MeshCache& meshes, uint16_t lb,
                                                     std::optional<std::string>& warning) {
  // Same lookup, but it keeps only the footprints and drops their sources.
  return landblock_building_footprints(cell, portal, meshes, lb, warning).footprints;
}

}  // namespace torvanel::bake
