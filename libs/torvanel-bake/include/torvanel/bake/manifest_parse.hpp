#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/brambolt/bake_mode.hpp"

// The run manifest read back: the inverse of format_manifest.

namespace torvanel::bake {

// The manifest's line numbers, 1-based.
enum ManifestLine : uint64_t {
  kPortalLine = 1,
  kCellLine,
  kLocalLine,
  kVersionLine,
  kRegionLine,
  kModeLine,
  kLandblocksLine,
};

// What a manifest records; a value is present when its line is well formed.
struct Manifest {
  std::optional<std::string> portal_hash;
  std::optional<std::string> cell_hash;
  std::optional<std::string> local_hash;
  // The "bake-tool-version" value as it stands: any text, since a manifest
  // of another version of the tools records other versions.
  std::optional<std::string> tool_versions;
  std::optional<uint32_t> region_did;
  std::optional<brambolt::BakeMode> mode;
  std::optional<uint64_t> baked;
  std::optional<uint64_t> skipped;
};

// One fault of a manifest's text.
struct ManifestFault {
  uint64_t line = 0;  // 1-based; 0 for a fault of the whole file
  std::string what;

  bool operator==(const ManifestFault&) const = default;
};

struct ParsedManifest {
  Manifest manifest;
  // Ordered by line, the whole file's first; empty when the text is a
  // manifest as the bake writes it (up to the version it records).
  std::vector<ManifestFault> faults;
};

// Parses the text of a manifest against the seven lines the bake writes:
// "key\tvalue\n", the keys of kManifestKeys in order, the three hashes 64
// lower-case hex digits, the Region "0x" and eight upper-case hex digits,
// the mode "ace-compat" or "strict", the counts "{N} baked, {M} skipped" in
// plain decimals. Reads every line it can and reports one fault per line
// that does not hold, plus one for a line count other than seven.
ParsedManifest parse_manifest(std::string_view text);

}  // namespace torvanel::bake
