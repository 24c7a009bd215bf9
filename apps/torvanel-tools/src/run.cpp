#include "run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "config.hpp"
#include "torvanel/bake/caches.hpp"
#include "torvanel/bake/landblock_files.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/preflight.hpp"
#include "torvanel/bake/records.hpp"
#include "torvanel/common/file_io.hpp"
#include "torvanel/dat/file_type/region.hpp"
#include "torvanel/dat/landblock.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using bake::Result;
using common::path_text;

// With --verbose, a progress line after every this many landblocks.
constexpr uint64_t kProgressEvery = 25;

// Creates `out` and its missing parents with mode 0777 less the umask; an
// existing directory is fine.
Result<void> create_out_dir(const fs::path& out) {
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    return std::unexpected(
        bake::Error(ec).context(fmt::format("create --out `{}`", path_text(out))));
  }
  return {};
}

// What every landblock pass reads or fills; all of it owned by run().
struct BakeContext {
  const fs::path& out;
  const dat::DatDatabase& portal;
  const dat::DatDatabase& cell;
  const dat::Region& region;
  bake::SceneCache& scenes;
  bake::MeshCache& meshes;
  brambolt::BakeMode mode;
};

// Bakes landblock `lb` and writes its two files. Returns its placement
// count, or nothing when its terrain record cannot be fetched and it is
// skipped.
Result<std::optional<uint64_t>> bake_one(const BakeContext& context, uint16_t lb) {
  TV_TRY(std::optional<dat::CellLandblock> terrain, bake::load_terrain(context.cell, lb));
  if (!terrain) {
    spdlog::warn("LB 0x{:04X}: CellLandblock 0x{:08X} not in cell.dat — skipping", lb,
                 bake::terrain_record_id(lb));
    return std::nullopt;
  }
  std::optional<std::string> warning;
  const std::vector<brambolt::Footprint> buildings =
      bake::landblock_buildings(context.cell, context.portal, context.meshes, lb, warning);
  if (warning) spdlog::warn("{}", *warning);
  const std::vector<brambolt::Placement> placements =
      bake::bake_landblock(context.region, *terrain, uint32_t{lb} << 16, context.scenes,
                           context.meshes, context.portal, buildings, context.mode);
  TV_TRY(fs::path path, bake::write_landblock(context.out, lb, placements));
  spdlog::debug("LB 0x{:04X}: {} placements ({} buildings collide-blocking) → {}", lb,
                placements.size(), buildings.size(), path_text(path));
  return placements.size();
}

void throttle(uint64_t ms) {
  if (ms == 0) return;
  // Clamped to what the clock type holds; that is centuries anyway.
  const uint64_t clamped = std::min<uint64_t>(ms, std::numeric_limits<int64_t>::max());
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(clamped)));
}

// The one summary line, straight to standard error whatever the log filter.
void print_summary(std::span<const uint64_t> counts, uint64_t skipped) {
  if (auto s = distribution_summary(counts)) {
    fmt::print(stderr,
               "brambolt done: {} LBs baked, {} skipped, placements min/p50/max={}/{}/{} "
               "total={} nonzero_lbs={}\n",
               counts.size(), skipped, s->min, s->p50, s->max, s->total, s->nonzero_lbs);
  } else {
    fmt::print(stderr, "brambolt done: 0 LBs baked, {} skipped\n", skipped);
  }
}

}  // namespace

std::optional<DistributionSummary> distribution_summary(std::span<const uint64_t> counts) {
  if (counts.empty()) return std::nullopt;
  std::vector<uint64_t> sorted(counts.begin(), counts.end());
  std::sort(sorted.begin(), sorted.end());
  DistributionSummary summary;
  summary.min = sorted.front();
  summary.p50 = sorted[sorted.size() / 2];
  summary.max = sorted.back();
  summary.total = std::accumulate(sorted.begin(), sorted.end(), uint64_t{0});
  summary.nonzero_lbs = static_cast<uint64_t>(
      std::count_if(sorted.begin(), sorted.end(), [](uint64_t c) { return c != 0; }));
  return summary;
}

Result<void> run(const Cli& cli) {
  TV_TRY(RunConfig config, resolve_config(cli));
  spdlog::info("{}", format_banner(cli, config));
  TV_CHECK(create_out_dir(cli.out));
  TV_TRY(bake::DatDirCheck inputs, bake::check_dat_dir(cli.dat_dir));
  TV_TRY(dat::Region region, bake::load_region(inputs.portal, config.region_did));

  bake::SceneCache scenes;
  bake::MeshCache meshes;
  std::vector<uint64_t> counts;  // placements per baked landblock, in bake order
  counts.reserve(config.landblocks.size());
  uint64_t skipped = 0;
  uint64_t processed = 0;
  const BakeContext context{cli.out, inputs.portal, inputs.cell, region, scenes, meshes,
                            config.mode};
  for (uint16_t lb : config.landblocks) {
    TV_TRY(std::optional<uint64_t> count, bake_one(context, lb));
    if (count) {
      counts.push_back(*count);
    } else {
      ++skipped;
    }
    throttle(cli.throttle_ms);
    ++processed;
    if (cli.verbose && processed % kProgressEvery == 0) {
      spdlog::info("progress: {}/{} LBs baked ({} skipped so far)", processed,
                   config.landblocks.size(), skipped);
    }
  }

  TV_CHECK(bake::write_manifest(
      cli.out, bake::format_manifest(inputs.portal_hash, inputs.cell_hash, inputs.local_hash,
                                     config.region_did, counts.size(), skipped, config.mode)));
  print_summary(counts, skipped);
  return {};
}

}  // namespace torvanel::tools
