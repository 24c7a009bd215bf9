#include "run.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "config.hpp"
#include "interrupt.hpp"
#include "ordered_pipeline.hpp"
#include "progress_bar.hpp"
#include "torvanel/bake/caches.hpp"
#include "torvanel/bake/landblock_files.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/preflight.hpp"
#include "torvanel/bake/records.hpp"
#include "torvanel/bake/run_index.hpp"
#include "torvanel/brambolt/math_probe.hpp"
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

// The most worker threads a run starts. One writer creates every file, and
// a few workers already bake faster than it writes; more would only hold
// more memory.
constexpr uint64_t kMaxWorkers = 64;

// Finished landblocks that may wait for the writer, per worker, and in
// all. Enough that a slow landblock at the head of the list does not stall
// the other workers while the writer waits for it; at about 20 KiB a
// landblock, the window holds a few MiB however many workers there are.
constexpr size_t kWindowPerWorker = 32;
constexpr size_t kMaxWindow = 256;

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

// One bake at a time in an output directory: the lock is held until the
// run's process ends.
Result<common::UniqueFd> lock_out_dir(const fs::path& out) {
  TV_TRY_CONTEXT(std::optional<common::UniqueFd> lock, common::try_lock_directory(out),
                 fmt::format("lock --out `{}`", path_text(out)));
  if (!lock) {
    return std::unexpected(bake::Error::msg(
        fmt::format("--out `{}` is in use by another bake", path_text(out))));
  }
  return std::move(*lock);
}

// A landblock made ready on a worker: everything of it but the writing,
// which the writer does in list order.
struct PreparedLandblock {
  struct Baked {
    bake::LandblockFile file;
    uint64_t placements = 0;
    uint64_t buildings = 0;
  };
  // The static-object record's warning, logged before the files are written.
  std::optional<std::string> warning;
  // Nothing when the landblock has no terrain record and is skipped.
  Result<std::optional<Baked>> outcome;
};

// What every worker reads; all of it owned by run() and left unchanged
// while the workers run.
struct BakeInputs {
  const dat::DatDatabase& portal;
  const dat::DatDatabase& cell;
  const dat::Region& region;
  brambolt::BakeMode mode;
};

// A worker's own caches. A cache's entries depend only on the archive, so
// which worker baked a landblock changes nothing of its result.
struct WorkerCaches {
  bake::SceneCache scenes;
  bake::MeshCache meshes;
};

// Decodes, bakes, formats and hashes landblock `lb`; touches no file.
PreparedLandblock prepare(const BakeInputs& inputs, WorkerCaches& caches, uint16_t lb) {
  PreparedLandblock prepared;
  auto terrain = bake::load_terrain(inputs.cell, lb);
  if (!terrain) {
    prepared.outcome = std::unexpected(std::move(terrain).error());
    return prepared;
  }
  if (!*terrain) return prepared;  // skipped: the outcome holds nothing
  const std::vector<brambolt::Footprint> buildings = bake::landblock_buildings(
      inputs.cell, inputs.portal, caches.meshes, lb, prepared.warning);
  const std::vector<brambolt::Placement> placements =
      bake::bake_landblock(inputs.region, **terrain, uint32_t{lb} << 16, caches.scenes,
                           caches.meshes, inputs.portal, buildings, inputs.mode);
  auto file = bake::format_landblock(placements);
  if (!file) {
    prepared.outcome = std::unexpected(std::move(file).error());
  } else {
    prepared.outcome = PreparedLandblock::Baked{std::move(*file), placements.size(),
                                                buildings.size()};
  }
  return prepared;
}

// A landblock's text is formatted into room for its longest possible
// lines, about twice what it takes. One that waits for the writer keeps
// only its own, so that the window bounds the memory it holds.
void trim_for_waiting(PreparedLandblock& prepared) {
  if (prepared.outcome && *prepared.outcome) (*prepared.outcome)->file.jsonl.shrink_to_fit();
}

// Logs what the worker found, writes the landblock's two files and records
// its placement file in `index`. Returns its placement count, or nothing
// when it was skipped.
Result<std::optional<uint64_t>> write_prepared(const bake::LandblockWriter& writer,
                                               bake::RunIndex& index, uint16_t lb,
                                               PreparedLandblock& prepared) {
  if (prepared.warning) spdlog::warn("{}", *prepared.warning);
  if (!prepared.outcome) return std::unexpected(std::move(prepared.outcome).error());
  const std::optional<PreparedLandblock::Baked>& baked = *prepared.outcome;
  if (!baked) {
    spdlog::warn("LB 0x{:04X}: CellLandblock 0x{:08X} not in cell.dat — skipping", lb,
                 bake::terrain_record_id(lb));
    return std::nullopt;
  }
  TV_TRY(fs::path path, writer.write(lb, baked->file));
  index.add(lb, baked->file.sha256);
  // The path's text is made only for a line that is shown.
  if (spdlog::should_log(spdlog::level::debug)) {
    spdlog::debug("LB 0x{:04X}: {} placements ({} buildings collide-blocking) → {}", lb,
                  baked->placements, baked->buildings, path_text(path));
  }
  return baked->placements;
}

// Worker threads for `jobs`: never more than there are landblocks or than
// kMaxWorkers; one when a throttle asks for a sleep between landblocks.
size_t worker_count(const Cli& cli, size_t landblocks) {
  if (cli.throttle_ms > 0) return 1;
  return static_cast<size_t>(std::min<uint64_t>({cli.jobs, landblocks, kMaxWorkers}));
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

std::expected<void, RunError> run(const Cli& cli, StatusLine* status_line) {
  TV_TRY(RunConfig config, resolve_config(cli));
  spdlog::info("{}", format_banner(cli, config));
  TV_CHECK(create_out_dir(cli.out));
  TV_TRY(const common::UniqueFd out_lock, lock_out_dir(cli.out));
  TV_TRY(bake::DatDirCheck inputs,
         bake::check_dat_dir(cli.dat_dir, cli.jobs > 1 ? bake::ArchiveHashing::kConcurrent
                                                       : bake::ArchiveHashing::kInTurn));
  TV_TRY(dat::Region region, bake::load_region(inputs.portal, config.region_did));
  const brambolt::MathProbe math = brambolt::probe_math_functions();
  if (math.differing != 0) {
    spdlog::warn(
        "C math library differs from the reference on {} of {} probe values ({}): placements "
        "may differ in the last printed digit from bakes made with the reference library",
        math.differing, math.probes, math.differing_functions());
  }

  std::vector<uint64_t> counts;  // placements per baked landblock, in bake order
  counts.reserve(config.landblocks.size());
  uint64_t skipped = 0;
  std::optional<bake::Error> failure;
  const BakeInputs bake_inputs{inputs.portal, inputs.cell, region, config.mode};
  const size_t workers = worker_count(cli, config.landblocks.size());
  // One for this thread, which bakes too, and one for each worker.
  std::vector<WorkerCaches> caches(workers + 1);
  const bake::LandblockWriter writer(cli.out);
  // An interrupt before the first landblock leaves --out as it was.
  if (const int signal = interrupt_signal()) {
    return std::unexpected(RunError::interrupted(signal, 0, config.landblocks.size()));
  }
  bake::RunIndex index;
  // From here on the directory is being rewritten: until the new manifest
  // is written, it holds no complete run. The manifest goes first, so that
  // no moment leaves it beside another run's index.
  TV_CHECK(bake::remove_manifest(cli.out));
  TV_CHECK(bake::remove_run_index(cli.out));
  ProgressBar bar(status_line, config.landblocks.size());

  auto produce = [&](size_t worker, size_t i) {
    PreparedLandblock prepared = prepare(bake_inputs, caches[worker], config.landblocks[i]);
    if (workers > 1) trim_for_waiting(prepared);
    return prepared;
  };
  auto consume = [&](size_t i, PreparedLandblock prepared) {
    if (interrupt_signal() != 0) return false;
    auto count = write_prepared(writer, index, config.landblocks[i], prepared);
    if (!count) {
      failure = std::move(count).error();
      return false;
    }
    if (*count) {
      counts.push_back(**count);
    } else {
      ++skipped;
    }
    sleep_unless_interrupted(cli.throttle_ms);
    const uint64_t processed = i + 1;
    if (cli.verbose && processed % kProgressEvery == 0) {
      spdlog::info("progress: {}/{} LBs baked ({} skipped so far)", processed,
                   config.landblocks.size(), skipped);
    }
    bar.update(processed);
    return true;
  };
  run_ordered(config.landblocks.size(), workers, std::min(kWindowPerWorker * workers, kMaxWindow),
              produce, consume);
  bar.finish();
  if (failure) return std::unexpected(std::move(*failure));
  if (const int signal = interrupt_signal()) {
    // Every landblock finished is either counted or skipped.
    return std::unexpected(RunError::interrupted(signal, counts.size() + skipped,
                                                 config.landblocks.size()));
  }

  // The index before the manifest: a manifest vouches for a whole run.
  TV_CHECK(bake::write_run_index(cli.out, index.text()));
  TV_CHECK(bake::write_manifest(
      cli.out, bake::format_manifest(inputs.portal_hash, inputs.cell_hash, inputs.local_hash,
                                     config.region_did, counts.size(), skipped, config.mode)));
  print_summary(counts, skipped);
  return {};
}

}  // namespace torvanel::tools
