#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "problem.hpp"
#include "torvanel/brambolt/bake_mode.hpp"

namespace torvanel::verify {

// What to check an output directory against, beyond its own consistency.
struct VerifyOptions {
  std::filesystem::path out;
  // The archives the manifest's hashes must match.
  std::optional<std::filesystem::path> dat_dir;
  // The bake mode and Region id the manifest must record.
  std::optional<brambolt::BakeMode> mode;
  std::optional<uint32_t> region_did;
};

// Checks an output directory of the bake, reading only: the manifest is
// present and well formed; every placement file "0x{:04X}.scenery.jsonl"
// has its sidecar, the sidecar holds the file's SHA-256, and every line is
// a line the bake writes; every sidecar has its placement file; the
// manifest matches the options. Beside a manifest, the run index
// "bake-files.sha256" is present and well formed, every file it lists is
// present with the SHA-256 it gives, every placement file is listed, and
// the baked count is not below the files listed: then the directory holds
// exactly one run's output. Files with other names are ignored. A baked
// count above the files is a note: duplicates in the landblock list explain
// it; without an index, so are placement files beyond the baked count, which
// earlier bakes into the directory explain.
VerifyReport verify_output_dir(const VerifyOptions& options);

}  // namespace torvanel::verify
