/*
 * Reads the manifest of each output directory and compares the two value by value. A missing
 * manifest becomes an empty optional, not an error, and a malformed one fails with its first
 * fault. Two present manifests are rendered into the same fixed-order list of line texts, so the
 * comparison is plain string equality.
 */
#include "manifest_diff.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "regular_file.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/manifest_parse.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::diff {
namespace {

namespace fs = std::filesystem;
using bake::kManifestKeys;

// The manifest of output directory `dir`, or nothing when it has none.
bake::Result<std::optional<bake::Manifest>> read_manifest(const fs::path& dir) {
  const fs::path path = dir / bake::kManifestName;
  TV_TRY(std::optional<std::string> text, read_regular_file(path));
  // No file at the manifest path is not a failure; compare_manifests records the side as lacking
  // one.
  if (!text) return std::nullopt;
  bake::ParsedManifest parsed = bake::parse_manifest(*text);
  if (!parsed.faults.empty()) {
    const bake::ManifestFault& first = parsed.faults.front();
    const std::string where = first.line == 0
                                  ? common::path_text(path)
                                  : fmt::format("{}:{}", common::path_text(path), first.line);
    return std::unexpected(bake::Error::msg(fmt::format("{}: {}", where, first.what)));
  }
  return std::move(parsed.manifest);
}

// The values of a well-formed manifest as its lines hold them.
std::array<std::string, kManifestKeys.size()> line_values(const bake::Manifest& m) {
  // Each field is dereferenced, which needs the fault-free parse checked by the caller; the order
  // must match kManifestKeys because index i names key i.
  return {
      *m.portal_hash,
      *m.cell_hash,
      *m.local_hash,
      *m.tool_versions,
      fmt::format("0x{:08X}", *m.region_did),
      std::string(brambolt::bake_mode_name(*m.mode)),
      fmt::format("{} baked, {} skipped", *m.baked, *m.skipped),
  };
}

}  // namespace

bake::Result<ManifestComparison> compare_manifests(const fs::path& a, const fs::path& b) {
  TV_TRY(std::optional<bake::Manifest> manifest_a, read_manifest(a));
  TV_TRY(std::optional<bake::Manifest> manifest_b, read_manifest(b));
  ManifestComparison comparison;
  comparison.in_a = manifest_a.has_value();
  comparison.in_b = manifest_b.has_value();
  // With either side absent, no lines are compared; state() then reports which side is missing.
  if (!manifest_a || !manifest_b) return comparison;
  const auto values_a = line_values(*manifest_a);
  const auto values_b = line_values(*manifest_b);
  for (size_t i = 0; i < kManifestKeys.size(); ++i) {
    if (values_a[i] != values_b[i]) comparison.lines.push_back({i + 1, values_a[i], values_b[i]});
  }
  return comparison;
}

}  // namespace torvanel::diff
