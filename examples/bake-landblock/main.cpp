// Bakes one landblock in memory with the torvanel libraries and prints its
// placements exactly as brambolt writes them into 0xXXYY.scenery.jsonl.
//
// Usage: bake-landblock DAT_DIR LANDBLOCK [MODE]
//   LANDBLOCK  a hex id such as 0xA9B4; MODE  ace-compat (the default) or strict

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <torvanel/brambolt/bake.hpp>
#include <torvanel/common/fixed6.hpp>
#include <torvanel/common/reader.hpp>
#include <torvanel/dat/database.hpp>
#include <torvanel/dat/file_type/gfx_obj.hpp>
#include <torvanel/dat/file_type/region.hpp>
#include <torvanel/dat/file_type/scene.hpp>
#include <torvanel/dat/file_type/setup_model.hpp>
#include <torvanel/dat/landblock.hpp>

namespace {

using namespace torvanel;
using Vertices = std::vector<common::Vector3>;

constexpr uint32_t kRegionId = 0x13000000;  // brambolt's default --region-did

int fail(const std::string& message) {
  std::fprintf(stderr, "bake-landblock: %s\n", message.c_str());
  return 1;
}

// Record `id` decoded with T::unpack; nothing when it is missing or does not decode.
template <class T>
std::optional<T> fetch(const dat::DatDatabase& db, uint32_t id) {
  auto bytes = db.get_file(id);
  if (!bytes) return std::nullopt;
  auto record = T::unpack(*bytes);
  if (!record) return std::nullopt;
  return std::move(*record);
}

Vertices gfx_vertices(const dat::DatDatabase& portal, uint32_t id) {
  Vertices out;
  if (auto gfx = fetch<dat::GfxObj>(portal, id)) {
    for (const auto& [vertex_id, vertex] : gfx->vertex_array.vertices) out.push_back(vertex.origin);
  }
  return out;
}

// A model's vertices: a graphics object's (0x01...) or those of all parts of
// a setup (0x02...), each in its own frame; empty when it has none.
Vertices model_vertices(const dat::DatDatabase& portal, uint32_t id) {
  if (id >> 24 == 0x01) return gfx_vertices(portal, id);
  Vertices out;
  if (id >> 24 != 0x02) return out;
  if (auto setup = fetch<dat::SetupModel>(portal, id)) {
    for (uint32_t part : setup->parts) {
      Vertices part_vertices = gfx_vertices(portal, part);
      out.insert(out.end(), part_vertices.begin(), part_vertices.end());
    }
  }
  return out;
}

// The footprints of the landblock's buildings, each model's box turned by
// the building's heading: placed objects may not overlap them. As in
// brambolt, a building record that does not decode costs only the buildings.
std::vector<brambolt::Footprint> building_footprints(const dat::DatDatabase& cell, uint32_t key,
                                                     brambolt::ModelLookup models) {
  std::vector<brambolt::Footprint> footprints;
  auto bytes = cell.get_file(key | 0xFFFE);
  if (!bytes) return footprints;
  auto info = dat::LandblockInfo::unpack(*bytes);
  if (!info) {
    std::fprintf(stderr, "bake-landblock: warning: buildings: %s\n", info.error().text().c_str());
    return footprints;
  }
  for (const dat::BuildInfo& building : info->buildings) {
    const brambolt::FootprintShape* mesh = models(building.model_id);
    if (mesh == nullptr) continue;
    const common::Frame& frame = building.frame;
    const float heading = 2.0f * atan2f(frame.orientation.z, frame.orientation.w);
    footprints.push_back(brambolt::place_footprint(*mesh, 1.0f, sinf(heading), cosf(heading),
                                                   frame.origin.x, frame.origin.y));
  }
  return footprints;
}

void append_float(std::string& line, float value) {
  if (value == 0.0f) value = 0.0f;  // -0 prints as 0.000000
  char text[common::kFixed6MaxChars];
  line.append(text, common::format_fixed6(text, value));
}

std::string placement_line(const brambolt::Placement& p) {
  char id[16];
  std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(p.obj_id));
  std::string line = std::string(R"({"obj_id":")") + id + R"(","x":)";
  append_float(line, p.x);
  const std::pair<const char*, float> rest[] = {{R"(,"y":)", p.y},   {R"(,"z":)", p.z},
                                                {R"(,"qw":)", p.qw}, {R"(,"qx":)", p.qx},
                                                {R"(,"qy":)", p.qy}, {R"(,"qz":)", p.qz},
                                                {R"(,"scale":)", p.scale}};
  for (const auto& [key, value] : rest) {
    line += key;
    append_float(line, value);
  }
  line += R"(,"source_cell_x":)" + std::to_string(p.source_cell_x) + R"(,"source_cell_y":)" +
          std::to_string(p.source_cell_y) + R"(,"source_obj_idx":)" +
          std::to_string(p.source_obj_idx) + "}\n";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return fail("usage: bake-landblock DAT_DIR LANDBLOCK [MODE]");
  const std::filesystem::path dat_dir = argv[1];
  char* end = nullptr;
  const unsigned long lb = std::strtoul(argv[2], &end, 16);
  if (*argv[2] == '\0' || *end != '\0' || lb > 0xFFFF) return fail("bad landblock id");
  auto mode = brambolt::parse_bake_mode(argc == 4 ? argv[3] : "ace-compat");
  if (!mode) return fail(mode.error());

  auto portal = dat::DatDatabase::open(dat_dir / "client_portal.dat");
  if (!portal) return fail("client_portal.dat: " + portal.error().text());
  auto cell = dat::DatDatabase::open(dat_dir / "client_cell_1.dat");
  if (!cell) return fail("client_cell_1.dat: " + cell.error().text());

  auto region = fetch<dat::Region>(*portal, kRegionId);
  if (!region) return fail("no Region");
  const uint32_t key = static_cast<uint32_t>(lb) << 16;
  auto terrain_bytes = cell->get_file(key | 0xFFFF);
  if (!terrain_bytes) return fail("no terrain record: " + terrain_bytes.error().text());
  auto terrain = dat::CellLandblock::unpack(*terrain_bytes);
  if (!terrain) return fail("terrain: " + terrain.error().text());

  // The bake keeps the pointers these give for as long as it runs: both
  // maps only ever grow.
  std::map<uint32_t, std::optional<dat::Scene>> scenes;
  std::map<uint32_t, std::optional<brambolt::FootprintShape>> models;
  auto scene_of = [&](uint32_t id) -> const dat::Scene* {
    auto it = scenes.find(id);
    if (it == scenes.end()) it = scenes.emplace(id, fetch<dat::Scene>(*portal, id)).first;
    return it->second ? &*it->second : nullptr;
  };
  auto model_of = [&](uint32_t id) -> const brambolt::FootprintShape* {
    auto it = models.find(id);
    if (it == models.end()) {
      Vertices vertices = model_vertices(*portal, id);
      std::optional<brambolt::FootprintShape> shape;
      if (!vertices.empty()) shape.emplace(vertices);
      it = models.emplace(id, std::move(shape)).first;
    }
    return it->second ? &*it->second : nullptr;
  };

  const std::vector<brambolt::Footprint> buildings = building_footprints(*cell, key, model_of);
  const std::vector<brambolt::Placement> placements =
      brambolt::bake_landblock_impl(*region, *terrain, key, scene_of, model_of, buildings, *mode);
  for (const brambolt::Placement& p : placements) std::fputs(placement_line(p).c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
