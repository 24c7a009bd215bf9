/*
 * Builds the manifest as one "key<TAB>value" line for each key of kManifestKeys, in that order,
 * and writes it to or removes it from the output directory.
 */
#include "torvanel/bake/manifest.hpp"

#include <fmt/format.h>

#include "torvanel/bake/text_file.hpp"

namespace torvanel::bake {

// The engine version and the CLI version, joined by " + ".
std::string tool_versions() { return fmt::format("{} + {}", kEngineVersion, kCliVersion); }

std::string format_manifest(std::string_view portal_hash, std::string_view cell_hash,
                            std::string_view local_hash, uint32_t region_id, uint64_t baked,
                            uint64_t skipped, brambolt::BakeMode mode) {
  // The values must stay in the same order as kManifestKeys, since the loop below pairs them by
  // index. For example, baked 12 and skipped 3 give the value "12 baked, 3 skipped".
  const std::array<std::string, kManifestKeys.size()> values{
      std::string(portal_hash),
      std::string(cell_hash),
      std::string(local_hash),
      tool_versions(),
      fmt::format("0x{:08X}", region_id),
      std::string(brambolt::bake_mode_name(mode)),
      fmt::format("{} baked, {} skipped", baked, skipped),
  };
  std::string text;
  for (size_t i = 0; i < kManifestKeys.size(); ++i) {
    text += fmt::format("{}\t{}\n", kManifestKeys[i], values[i]);
  }
  return text;
}

Result<void> write_manifest(const std::filesystem::path& out, std::string_view text) {
  // A manifest cut short would still name this run's inputs.
  return write_text_file_or_none(out / kManifestName, text);
}

Result<void> remove_manifest(const std::filesystem::path& out) {
  return remove_regular_file(out / kManifestName);
}

}  // namespace torvanel::bake
