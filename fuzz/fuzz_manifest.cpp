// Manifests from arbitrary bytes: the parser must end in a manifest and its
// faults, never crash; faults come in line order, each with its text; and a
// text without faults is, byte for byte, the manifest the bake writes for
// the values read from it (with the version text it records).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/manifest_parse.hpp"

using torvanel::bake::ManifestFault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const torvanel::bake::ParsedManifest parsed = torvanel::bake::parse_manifest(text);
  for (const ManifestFault& fault : parsed.faults) {
    if (fault.what.empty() || fault.line > torvanel::bake::kManifestKeys.size()) __builtin_trap();
  }
  if (!std::ranges::is_sorted(parsed.faults, {}, &ManifestFault::line)) __builtin_trap();
  if (!parsed.faults.empty()) return 0;

  const torvanel::bake::Manifest& m = parsed.manifest;
  if (!m.portal_hash || !m.cell_hash || !m.local_hash || !m.tool_versions || !m.region_did ||
      !m.mode || !m.baked || !m.skipped) {
    __builtin_trap();
  }
  std::string again = torvanel::bake::format_manifest(*m.portal_hash, *m.cell_hash, *m.local_hash,
                                                      *m.region_did, *m.baked, *m.skipped, *m.mode);
  const std::string ours = torvanel::bake::tool_versions();
  again.replace(again.find(ours), ours.size(), *m.tool_versions);
  if (again != text) __builtin_trap();
  return 0;
}
