/*
 * Reads records from the dat archives and unpacks them. Failures become Errors whose context names
 * the path or the record id. A terrain record that cannot be fetched gives an empty optional, not
 * an error, so the caller can skip that landblock. A static-object record that is missing gives no
 * footprints, and one that fails to parse is reported through the warning out-parameter.
 */
#include "records.hpp"

#include <utility>

#include <fmt/format.h>

#include "file_io.hpp"
#include "torvanel/common/reader.hpp"

namespace torvanel::tools {

ToolResult<dat::DatDatabase> open_archive(const std::filesystem::path& path) {
  auto db = dat::DatDatabase::open(path);
  if (!db) {
    // The context names the path, as in "open <path>".
    return std::unexpected(Error(db.error()).context(fmt::format("open {}", path_text(path))));
  }
  return std::move(*db);
}

ToolResult<dat::Region> load_region(const dat::DatDatabase& portal, uint32_t id) {
  auto bytes = portal.get_file(id);
  if (!bytes) {
    return std::unexpected(
        Error(bytes.error()).context(fmt::format("fetch Region 0x{:08X} from portal.dat", id)));
  }
  auto region = dat::Region::unpack(*bytes);
  if (!region) {
    // This unpack error is first wrapped in a DatError before it becomes an Error.
    return std::unexpected(Error(dat::DatError(std::move(region.error())))
                               .context(fmt::format("parse Region 0x{:08X}", id)));
  }
  return std::move(*region);
}

ToolResult<std::optional<dat::CellLandblock>> load_terrain(const dat::DatDatabase& cell,
                                                           uint16_t lb) {
  const uint32_t id = terrain_record_id(lb);
  auto bytes = cell.get_file(id);
  // Any fetch failure, not only absence, reads here as "no terrain".
  if (!bytes) return std::nullopt;
  auto terrain = dat::CellLandblock::unpack(*bytes);
  if (!terrain) {
    return std::unexpected(
        Error(terrain.error()).context(fmt::format("parse CellLandblock 0x{:08X}", id)));
  }
  return std::move(*terrain);
}

std::vector<brambolt::Footprint> landblock_buildings(const dat::DatDatabase& cell,
                                                     const dat::DatDatabase& portal,
                                                     MeshCache& meshes, uint16_t lb,
                                                     std::optional<std::string>& warning) {
  const uint32_t id = static_objects_record_id(lb);
  auto bytes = cell.get_file(id);
  // A landblock without this record simply has no buildings.
  if (!bytes) return {};
  auto info = dat::LandblockInfo::unpack(*bytes);
  if (!info) {
    // The warning starts with the landblock in four hex digits, as in "LB 0x1234: ...", and a
    // parse failure still returns an empty list.
    warning = fmt::format("LB 0x{:04X}: LandblockInfo 0x{:08X} parse failed: {}", lb, id,
                          dat::DatError(info.error()).text());
    return {};
  }
  return building_footprints(*info, meshes, portal);
}

}  // namespace torvanel::tools
