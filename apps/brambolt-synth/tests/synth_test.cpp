// The synthetic world as the bake reads it: deterministic archives that
// open, hold every listed landblock, reference only what exists (apart
// from the deliberate gaps) and pass the pre-flight's id rule.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.hpp"
#include "synth.hpp"
#include "torvanel/bake/archive_set.hpp"
#include "torvanel/bake/caches.hpp"
#include "torvanel/bake/landblock_spec.hpp"
#include "torvanel/dat/database.hpp"
#include "torvanel/dat/landblock.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::synth {
namespace {

namespace fs = std::filesystem;
using bake::kCellFile;
using bake::kLocalFile;
using bake::kPortalFile;
using dat::DatDatabase;
using test_support::read_file;
using test_support::TempDir;

// The landblock id fills the high 16 bits and the low 16 bits pick the record: 0xA9B4 gives
// terrain 0xA9B4FFFF and objects 0xA9B4FFFE.
constexpr uint32_t terrain_id(uint16_t lb) { return uint32_t{lb} << 16 | 0xFFFF; }
constexpr uint32_t objects_id(uint16_t lb) { return uint32_t{lb} << 16 | 0xFFFE; }

// Expands a spec in the bake's grammar; a spec that does not parse fails the test and yields no
// landblocks.
std::vector<uint16_t> rectangle(const char* spec) {
  auto landblocks = bake::parse_landblock_spec(spec);
  EXPECT_TRUE(landblocks) << spec;
  return landblocks.value_or(std::vector<uint16_t>{});
}

// Writes with progress output off; a failure is reported with its error chain, and an empty
// summary is returned so the test can go on.
SynthSummary write_world(const SynthOptions& options) {
  Progress quiet(false);
  auto summary = synthesize(options, quiet);
  EXPECT_TRUE(summary) << (summary ? "" : summary.error().report());
  return summary.value_or(SynthSummary{});
}

// An archive that fails to open gives nullopt, which the callers turn into a failed assertion
// naming the path.
std::optional<DatDatabase> open(const fs::path& path) {
  auto db = DatDatabase::open(path);
  if (!db) return std::nullopt;
  return std::move(*db);
}

// A record that cannot be fetched fails the test and yields empty bytes, which the following
// unpack or comparison then rejects.
std::vector<uint8_t> fetch(const DatDatabase& db, uint32_t id) {
  auto bytes = db.get_file(id);
  EXPECT_TRUE(bytes) << std::hex << id;
  return bytes.value_or(std::vector<uint8_t>{});
}

// Ids in the 256 just above either base are left out of the world on purpose, so a lookup of them
// must come back empty.
bool deliberately_missing(uint32_t id) {
  return (id >= kMissingGfxIds && id < kMissingGfxIds + 0x100) ||
         (id >= kMissingSetupIds && id < kMissingSetupIds + 0x100);
}

TEST(Synthesize, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir tmp;
  const std::vector<uint16_t> lbs{0xA9B4, 0xA9B5};
  // Runs a and b differ only in their output directory, so their bytes must match; run c differs
  // only in its seed.
  write_world({.out = tmp.path() / "a", .seed = 7, .landblocks = lbs});
  write_world({.out = tmp.path() / "b", .seed = 7, .landblocks = lbs});
  write_world({.out = tmp.path() / "c", .seed = 8, .landblocks = lbs});
  for (std::string_view file : {kPortalFile, kCellFile, kLocalFile}) {
    const std::string a = read_file(tmp.path() / "a" / file);
    EXPECT_FALSE(a.empty()) << file;
    EXPECT_EQ(a, read_file(tmp.path() / "b" / file)) << file;
    EXPECT_NE(a, read_file(tmp.path() / "c" / file)) << file;
  }
}

TEST(Synthesize, EveryListedLandblockHasItsTerrainRecord) {
  TempDir tmp;
  // Columns 0xA9 to 0xAB and rows 0xB4 to 0xB6 give 3 x 3 = 9 landblocks.
  std::vector<uint16_t> lbs = rectangle("0xA9B4..0xABB6");
  lbs.push_back(0xA9B4);  // listed twice, written once
  const SynthSummary summary = write_world({.out = tmp.path(), .seed = 3, .landblocks = lbs});
  EXPECT_EQ(summary.landblocks, 9u);

  const auto cell_db = open(tmp.path() / kCellFile);
  ASSERT_TRUE(cell_db) << tmp.path() / kCellFile;
  const DatDatabase& cell = *cell_db;
  size_t terrain_records = 0;
  for (const auto& [id, entry] : cell.entries()) {
    // The cell archive holds nothing but terrain and object records here, since no minimum size is
    // asked for.
    ASSERT_TRUE((id & 0xFFFF) == 0xFFFF || (id & 0xFFFF) == 0xFFFE) << std::hex << id;
    terrain_records += (id & 0xFFFF) == 0xFFFF;
  }
  // Counting terrain records catches a duplicate write of 0xA9B4, which the summary count alone
  // would not show.
  EXPECT_EQ(terrain_records, 9u);
  for (uint16_t lb : rectangle("0xA9B4..0xABB6")) {
    auto terrain = dat::CellLandblock::unpack(fetch(cell, terrain_id(lb)));
    ASSERT_TRUE(terrain) << std::hex << lb;
    EXPECT_EQ(terrain->id, terrain_id(lb));
    const bool has_objects = cell.entries().contains(objects_id(lb));
    // The terrain record's flag must agree with whether an objects record was written for that
    // landblock.
    EXPECT_EQ(terrain->has_objects, has_objects ? 1u : 0u);
    if (has_objects) {
      EXPECT_TRUE(dat::LandblockInfo::unpack(fetch(cell, objects_id(lb))));
    }
  }
}

// The Region's tables lead only to scenes that exist; their object
// templates come in every kind the bake treats differently, and name
// models with tens of vertices, apart from the few deliberately missing.
TEST(Synthesize, RegionScenesAndModelsHangTogether) {
  TempDir tmp;
  // The full 8 x 8 demo area, so that the tables reach many scenes.
  write_world({.out = tmp.path(), .seed = 5, .landblocks = rectangle("0xA9B4..0xB0BB")});
  const auto portal_db = open(tmp.path() / kPortalFile);
  ASSERT_TRUE(portal_db) << tmp.path() / kPortalFile;
  const DatDatabase& portal = *portal_db;
  const auto cell_db = open(tmp.path() / kCellFile);
  ASSERT_TRUE(cell_db) << tmp.path() / kCellFile;
  const DatDatabase& cell = *cell_db;

  const std::vector<uint8_t> bytes = fetch(portal, kRegionId);
  auto region = dat::Region::unpack(bytes);
  ASSERT_TRUE(region);
  ASSERT_TRUE(region->scene_desc);
  const auto& scene_types = region->scene_desc->scene_types;
  bake::SceneCache scenes;
  bake::MeshCache meshes;
  std::set<uint32_t> referenced;
  for (const auto& terrain_type : region->terrain_desc.terrain_types) {
    for (uint32_t index : terrain_type.scene_types) {
      // Scene-type indexes must stay within the Region's list; an index past its end would fail
      // here before it is used.
      ASSERT_LT(index, scene_types.size()) << terrain_type.name;
      referenced.insert(scene_types[index].scenes.begin(), scene_types[index].scenes.end());
    }
  }
  // A set, so a scene reached through several terrain types counts once.
  EXPECT_GE(referenced.size(), 200u);

  struct Kinds {
    int gfx = 0, setup = 0, missing = 0, skipped = 0, rare = 0, displaced = 0, fixed_scale = 0,
        scale_range = 0, unturned = 0, slope_floor = 0;
  } seen;
  for (uint32_t id : referenced) {
    const dat::Scene* scene = scenes.lookup(portal, id);
    ASSERT_NE(scene, nullptr) << std::hex << id;
    ASSERT_FALSE(scene->objects.empty()) << std::hex << id;
    for (const dat::ObjectDesc& d : scene->objects) {
      // Looked up even for the missing ids, to prove that the cache returns null for them.
      const auto* mesh = meshes.lookup(portal, d.obj_id);
      if (deliberately_missing(d.obj_id)) {
        EXPECT_EQ(mesh, nullptr) << std::hex << d.obj_id;
        seen.missing += 1;
      } else {
        ASSERT_NE(mesh, nullptr) << std::hex << d.obj_id;
        // At least 20 vertices each, as the model meshes must carry real shapes.
        EXPECT_GE(mesh->size(), 20u) << std::hex << d.obj_id;
        (d.obj_id >> 24 == 0x01 ? seen.gfx : seen.setup) += 1;
      }
      // Each counter below records one property the bake handles differently, so every branch of
      // its scenery code sees data.
      seen.skipped += d.skip_flag != 0;
      seen.rare += d.frequency < 0.05f;
      seen.displaced += d.displace_x > 0;
      (d.min_scale == d.max_scale ? seen.fixed_scale : seen.scale_range) += 1;
      seen.unturned += d.max_rotation == 0;
      seen.slope_floor += d.min_slope > 0;
    }
  }
  for (int count : {seen.gfx, seen.setup, seen.missing, seen.skipped, seen.rare, seen.displaced,
                    seen.fixed_scale, seen.scale_range, seen.unturned, seen.slope_floor}) {
    // Every kind must turn up at least once in the referenced scenes.
    EXPECT_GT(count, 0);
  }

  // Buildings stand on models with a footprint, except the rare missing one.
  size_t buildings = 0;
  for (const auto& [id, entry] : cell.entries()) {
    if ((id & 0xFFFF) != 0xFFFE) continue;
    auto info = dat::LandblockInfo::unpack(fetch(cell, id));
    ASSERT_TRUE(info);
    for (const dat::BuildInfo& b : info->buildings) {
      buildings += 1;
      // A building's model must resolve exactly when its id is not among the deliberately missing
      // ones.
      EXPECT_EQ(meshes.lookup(portal, b.model_id) == nullptr, deliberately_missing(b.model_id))
          << std::hex << b.model_id;
    }
  }
  EXPECT_GT(buildings, 5u);
}

// Gentle hills with roads and land that carries scenery.
TEST(Synthesize, TerrainLooksLikeLand) {
  TempDir tmp;
  const std::vector<uint16_t> lbs = rectangle("0xA9B4..0xB0BB");
  write_world({.out = tmp.path(), .seed = 1, .landblocks = lbs});
  const auto cell_db = open(tmp.path() / kCellFile);
  ASSERT_TRUE(cell_db) << tmp.path() / kCellFile;
  const DatDatabase& cell = *cell_db;
  // Heights start at the opposite extremes, 255 and 0, so the first vertex sets both.
  int lowest = 255, highest = 0, steepest = 0, roads = 0, land = 0;
  for (uint16_t lb : lbs) {
    auto terrain = dat::CellLandblock::unpack(fetch(cell, terrain_id(lb)));
    ASSERT_TRUE(terrain);
    // Each terrain record holds a 9 x 9 grid of vertices, 81 in all.
    for (uint32_t i = 0; i < 81; ++i) {
      const int h = terrain->height[i];
      lowest = std::min(lowest, h);
      highest = std::max(highest, h);
      // i % 9 < 8 skips the last vertex of each run of nine, whose next index belongs to the
      // following run; i < 72 keeps i + 9 within the grid.
      if (i % 9 < 8) steepest = std::max(steepest, std::abs(h - terrain->height[i + 1]));
      if (i < 72) steepest = std::max(steepest, std::abs(h - terrain->height[i + 9]));
      // A vertex counts as road when either of the low two bits of its terrain value is set, and
      // as land when the five bits above them exceed 1.
      roads += (terrain->terrain[i] & 3) != 0;
      land += ((terrain->terrain[i] >> 2) & 0x1F) > 1;
    }
  }
  EXPECT_GE(highest - lowest, 10);
  EXPECT_LE(steepest, 8);
  EXPECT_GT(roads, 20);
  // More than half of the 81 x 64 = 5184 vertices, that is over 2592, must be land.
  EXPECT_GT(land, 81 * 64 / 2);
}

// A landblock is the same whichever rectangle it is written with, and
// neighbours agree on the heights of the vertices they share.
TEST(Synthesize, LandblocksDependOnSeedAndIdAlone) {
  TempDir tmp;
  write_world({.out = tmp.path() / "rect", .seed = 2, .landblocks = rectangle("0xA9B4..0xAAB5")});
  // The same landblock written on its own, to compare with its copy from the 2 x 2 rectangle.
  write_world({.out = tmp.path() / "one", .seed = 2, .landblocks = {0xAAB5}});
  const auto rect_db = open(tmp.path() / "rect" / kCellFile);
  ASSERT_TRUE(rect_db) << tmp.path() / "rect" / kCellFile;
  const DatDatabase& rect = *rect_db;
  const auto one_db = open(tmp.path() / "one" / kCellFile);
  ASSERT_TRUE(one_db) << tmp.path() / "one" / kCellFile;
  const DatDatabase& one = *one_db;
  // Identical bytes show that neither the neighbours nor the rectangle's size feed into a
  // landblock.
  EXPECT_EQ(fetch(rect, terrain_id(0xAAB5)), fetch(one, terrain_id(0xAAB5)));
  EXPECT_EQ(rect.entries().contains(objects_id(0xAAB5)), one.entries().contains(objects_id(0xAAB5)));

  auto heights = [&](uint16_t lb) {
    return dat::CellLandblock::unpack(fetch(rect, terrain_id(lb))).value().height;
  };
  // 0xAAB4 is one column east of 0xA9B4, and 0xA9B5 one row north.
  const auto base = heights(0xA9B4), east = heights(0xAAB4), north = heights(0xA9B5);
  for (uint32_t k = 0; k < 9; ++k) {
    // Index x * 9 + y: the base's last run of nine (x = 8) must equal the eastern neighbour's
    // first (x = 0).
    EXPECT_EQ(base[8 * 9 + k], east[k]) << "row " << k;
    // Likewise the base's y = 8 edge must equal the northern neighbour's y = 0 edge.
    EXPECT_EQ(base[k * 9 + 8], north[k * 9]) << "column " << k;
  }
}

TEST(Synthesize, NoRecordIdIsModderAllocated) {
  TempDir tmp;
  // The world's corners, and the last column whose row-0xFE records sit
  // just below the refused range.
  write_world({.out = tmp.path(),
               .seed = 4,
               .landblocks = {0x0000, 0x00FE, 0x01FE, 0x78FE, 0xFE00, 0xFEFE},
               .min_portal_bytes = 1 << 20,
               .min_cell_bytes = 1 << 20,
               .min_local_bytes = 1 << 20});
  // All three archives are checked, so filler ids added by the 1 MiB minimums are covered as well
  // as the content records.
  for (std::string_view file : {kPortalFile, kCellFile, kLocalFile}) {
    const auto db_db = open(tmp.path() / file);
    ASSERT_TRUE(db_db) << tmp.path() / file;
    const DatDatabase& db = *db_db;
    for (const auto& [id, entry] : db.entries()) {
      EXPECT_FALSE(bake::is_modder_allocated(id)) << file << " " << std::hex << id;
    }
  }
}

TEST(Synthesize, RefusesLandblocksOutsideTheWorldBeforeWriting) {
  // 0x0AFF has row 0xFF and 0xFF00 has column 0xFF, each just past the last allowed value 0xFE.
  for (uint16_t lb : {uint16_t{0x0AFF}, uint16_t{0xFF00}}) {
    TempDir tmp;
    Progress quiet(false);
    auto summary = synthesize({.out = tmp.path() / "world", .landblocks = {0xA9B4, lb}}, quiet);
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().chain().front(),
              fmt::format("landblock 0x{:04X} lies outside the world: columns and rows run from "
                          "0x00 to 0xFE",
                          lb));
    // The check comes before any write, so not even the output directory is created.
    EXPECT_FALSE(fs::exists(tmp.path() / "world"));
  }
}

// Whatever stands under an archive's name in the output directory, be it
// a file, a directory or a symbolic link (dangling or not), stops the run
// before anything is written, and the message names it.
TEST(Synthesize, RefusesToReplaceAnythingUnderAnArchiveName) {
  struct Entry {
    const char* kind;
    void (*make)(const TempDir& dir, std::string_view name);
  };
  const Entry entries[] = {
      {"file",
       [](const TempDir& d, std::string_view n) { d.write_file(n, "the only copy"); }},
      {"directory",
       [](const TempDir& d, std::string_view n) { fs::create_directory(d.path() / n); }},
      {"link to a directory",
       [](const TempDir& d, std::string_view n) { fs::create_symlink(d.path(), d.path() / n); }},
      {"dangling link",
       [](const TempDir& d, std::string_view n) { fs::create_symlink("nowhere", d.path() / n); }},
  };
  for (std::string_view file : {kPortalFile, kCellFile, kLocalFile}) {
    for (const Entry& entry : entries) {
      SCOPED_TRACE(fmt::format("{} {}", entry.kind, file));
      TempDir tmp;
      entry.make(tmp, file);
      const fs::path found = tmp.path() / file;
      // symlink_status does not follow a link, so the recorded type is that of the entry itself,
      // dangling or not.
      const fs::file_type type = fs::symlink_status(found).type();
      Progress quiet(false);
      auto summary = synthesize({.out = tmp.path(), .landblocks = {0xA9B4}}, quiet);
      ASSERT_FALSE(summary);
      // The chain holds only this one message, naming the path that was found.
      EXPECT_EQ(summary.error().chain(),
                std::vector<std::string>{fmt::format(
                    "`{}` already exists; pass --force to replace it", found.string())});
      std::vector<fs::path> left;
      for (const auto& e : fs::directory_iterator(tmp.path())) left.push_back(e.path());
      // Only the entry made before the run remains: no other archive and no partial file.
      EXPECT_EQ(left, std::vector<fs::path>{found});
      // The entry's type is unchanged, so a link was not followed and replaced by a file.
      EXPECT_EQ(fs::symlink_status(found).type(), type);
      if (type == fs::file_type::regular) EXPECT_EQ(read_file(found), "the only copy");
    }
  }
}

// With --force the archives in the way are replaced by exactly what a
// fresh directory receives.
TEST(Synthesize, ForceReplacesTheArchives) {
  TempDir fresh, old;
  // A one-landblock world in a fresh directory is the reference the forced run must match.
  const SynthOptions options{.out = fresh.path(), .seed = 4, .landblocks = {0xA9B4}};
  write_world(options);
  for (std::string_view file : {kPortalFile, kCellFile, kLocalFile}) {
    old.write_file(file, "an older world");
  }
  SynthOptions forced = options;
  forced.out = old.path();
  forced.force = true;
  // The forced run has the same options and seed, differing only in output directory and the force
  // flag.
  write_world(forced);
  const auto written = test_support::read_dir_files(old.path());
  EXPECT_EQ(written.size(), 3u);
  // Same names and same bytes, so nothing of the older contents survives.
  EXPECT_EQ(written, test_support::read_dir_files(fresh.path()));
}

// An archive that cannot be put in place fails the run and leaves no
// half-written file behind.
TEST(Synthesize, FailedWriteLeavesNoPartialFile) {
  TempDir tmp;
  // A nonempty directory under the cell archive's name makes the final rename fail, even with
  // --force.
  fs::create_directories(tmp.path() / kCellFile / "occupied");
  Progress quiet(false);
  auto summary = synthesize({.out = tmp.path(), .landblocks = {0xA9B4}, .force = true}, quiet);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().chain().front(),
            fmt::format("rename {0}.partial to {0}", (tmp.path() / kCellFile).string()));
  // The partial file is removed after the failed rename.
  EXPECT_FALSE(fs::exists(tmp.path() / (std::string(kCellFile) + ".partial")));
  EXPECT_TRUE(fs::exists(tmp.path() / kPortalFile));  // written before, and complete
}

// Filler records pad every archive to the size asked for; they are whole
// records that fetch, and every other record stays as it was.
TEST(Synthesize, PaddingAddsWholeRecordsAndChangesNothingElse) {
  TempDir tmp;
  const std::vector<uint16_t> lbs{0xA9B4, 0xA9B5, 0xAAB4};
  write_world({.out = tmp.path() / "plain", .seed = 6, .landblocks = lbs});
  // 3 MiB, so each archive is padded well past its plain size.
  constexpr uint64_t kMin = 3 << 20;
  const SynthSummary padded = write_world({.out = tmp.path() / "padded",
                                           .seed = 6,
                                           .landblocks = lbs,
                                           .min_portal_bytes = kMin,
                                           .min_cell_bytes = kMin,
                                           .min_local_bytes = kMin});
  for (size_t a = 0; a < 3; ++a) {
    const std::string_view file = std::array{kPortalFile, kCellFile, kLocalFile}[a];
    const uint64_t size = fs::file_size(tmp.path() / "padded" / file);
    EXPECT_GE(size, kMin) << file;
    // Padding stops within 1 MiB past the minimum, and the summary reports the file's true size.
    EXPECT_LT(size, kMin + (1 << 20)) << file;
    EXPECT_EQ(size, padded.archives[a].bytes) << file;

    const auto plain_db = open(tmp.path() / "plain" / file);
    ASSERT_TRUE(plain_db) << tmp.path() / "plain" / file;
    const DatDatabase& plain = *plain_db;
    const auto pad_db = open(tmp.path() / "padded" / file);
    ASSERT_TRUE(pad_db) << tmp.path() / "padded" / file;
    const DatDatabase& pad = *pad_db;
    // The archive header's recorded size agrees with the size on disk.
    EXPECT_EQ(pad.header().file_size, size) << file;
    // The only new records are the fillers the summary counts.
    EXPECT_EQ(pad.entries().size(), plain.entries().size() + padded.archives[a].filler_records);
    for (const auto& [id, entry] : plain.entries()) {
      // Every plain record fetches unchanged from the padded archive, so the padding moved nothing
      // it could not still find.
      EXPECT_EQ(fetch(pad, id), fetch(plain, id)) << file << " " << std::hex << id;
    }
    for (const auto& [id, entry] : pad.entries()) {
      if (plain.entries().contains(id)) continue;
      EXPECT_EQ(fetch(pad, id).size(), entry.size) << file << " " << std::hex << id;
      // Each filler spans 64 KiB of blocks, each carrying its block size less 4 bytes: with
      // 256-byte blocks that is 256 x 252 = 64512 bytes.
      EXPECT_EQ(entry.size, 64 * 1024 / pad.header().block_size * (pad.header().block_size - 4));
    }
  }
}

}  // namespace
}  // namespace torvanel::synth
