/*
 * Walks two output directories side by side to build a DiffSummary and feed a DiffOutput. Both
 * directories are first listed into one ordered map keyed by landblock that records which side has
 * a placement file. Then the manifests are compared, and the map is walked in key order. Only
 * landblocks present on both sides are read and compared. A differing manifest reaches the output
 * before any landblock and the summary comes last. A failure stops the walk, leaving the output
 * with whatever was already reported.
 */
#include "diff.hpp"

#include <fmt/format.h>

#include <map>
#include <string>
#include <system_error>

#include "regular_file.hpp"
#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::diff {
namespace {

namespace fs = std::filesystem;
using bake::LandblockFileKind;
using common::path_text;

// Which sides hold a landblock's placement file.
struct Sides {
  bool a = false, b = false;
};

// Marks the landblocks with a placement file in `dir` on one side.
bake::Result<void> list_placement_files(const fs::path& dir, bool Sides::*side,
                                        std::map<uint16_t, Sides>& landblocks) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    return std::unexpected(bake::Error::msg(fmt::format("{}: not a directory", path_text(dir))));
  }
  fs::directory_iterator it(dir, ec);
  // The error_code overloads end the loop with ec set instead of throwing when opening or
  // advancing fails; the check below turns that into an error.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto file = bake::parse_landblock_file_name(it->path().filename().native());
    // Names that are not landblock files, and landblock files of other kinds, are skipped;
    // operator[] creates the entry with both flags false, so a landblock listed on one side only
    // keeps the other flag false.
    if (file && file->kind == LandblockFileKind::Placements) landblocks[file->landblock].*side = true;
  }
  if (ec) return std::unexpected(bake::Error(ec).context(fmt::format("list {}", path_text(dir))));
  return {};
}

bake::Result<std::string> read_placement_file(const fs::path& path) {
  // read_regular_file gives nothing for a missing path; a file the listing saw that is gone now is
  // reported as an error rather than a difference.
  TV_TRY(std::optional<std::string> text, read_regular_file(path));
  if (!text) {
    return std::unexpected(
        bake::Error::msg(fmt::format("{}: removed while being compared", path_text(path))));
  }
  return std::move(*text);
}

}  // namespace

bake::Result<DiffSummary> diff_output_dirs(const DiffOptions& options, DiffOutput& output) {
  std::map<uint16_t, Sides> landblocks;  // sorted: the output's order
  TV_CHECK(list_placement_files(options.a, &Sides::a, landblocks));
  // Both listings finish before any output, so a directory that cannot be listed fails with
  // nothing handed to output.
  TV_CHECK(list_placement_files(options.b, &Sides::b, landblocks));

  DiffSummary summary;
  TV_TRY(summary.manifest, compare_manifests(options.a, options.b));
  // The summary carries the manifest comparison either way; output only sees it when it differs.
  if (!summary.manifest.same()) output.manifest(summary.manifest);

  for (const auto& [lb, sides] : landblocks) {
    LandblockDifference difference{lb, LandblockDifference::Kind::Changed, {}};
    // Each entry had at least one flag set, so a missing B here means the file is in A only.
    if (!sides.b) {
      ++summary.only_in_a;
      difference.kind = LandblockDifference::Kind::OnlyInA;
      output.landblock(difference);
      continue;
    }
    if (!sides.a) {
      ++summary.only_in_b;
      difference.kind = LandblockDifference::Kind::OnlyInB;
      output.landblock(difference);
      continue;
    }
    const std::string name = bake::landblock_file_name(lb, LandblockFileKind::Placements);
    const fs::path path_a = options.a / name, path_b = options.b / name;
    TV_TRY(std::string a, read_placement_file(path_a));
    TV_TRY(std::string b, read_placement_file(path_b));
    // Byte-equal files are counted without being parsed.
    if (a == b) {
      ++summary.identical;
      continue;
    }
    TV_TRY(difference.changes, compare_placements(a, path_text(path_a), b, path_text(path_b),
                                                  options.tolerance));
    // The texts differed but nothing lay beyond the tolerance, e.g. 1.000000 against 1.000001 with
    // tolerance 0.000001.
    if (difference.changes.empty()) {
      ++summary.within_tolerance;
      continue;
    }
    // Only these landblocks add to the placement counts; within-tolerance ones add nothing.
    ++summary.different;
    summary.added += difference.changes.added.size();
    summary.removed += difference.changes.removed.size();
    summary.changed += difference.changes.changed.size();
    output.landblock(difference);
  }
  output.summary(summary);
  return summary;
}

}  // namespace torvanel::diff
