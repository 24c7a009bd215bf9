#include "manifest_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/text_shape.hpp"

namespace torvanel::verify {

Manifest check_manifest(std::string_view text, std::string_view name, VerifyReport& report) {
  bake::ParsedManifest parsed = bake::parse_manifest(text);
  std::vector<bake::ManifestFault>& faults = parsed.faults;
  // The parser takes any version text; this verifier knows the files of
  // its own version only. The fault goes among the others in line order.
  const std::string expected = bake::tool_versions();
  if (const auto& version = parsed.manifest.tool_versions; version && *version != expected) {
    auto after = std::upper_bound(
        faults.begin(), faults.end(), bake::kVersionLine,
        [](uint64_t line, const bake::ManifestFault& fault) { return line < fault.line; });
    faults.insert(after, {bake::kVersionLine,
                          fmt::format("\"{}\" must be \"{}\", found {}",
                                      bake::kManifestKeys[bake::kVersionLine - 1], expected,
                                      bake::shown(*version))});
  }
  for (bake::ManifestFault& fault : faults) {
    report.add(std::string(name), fault.line, std::move(fault.what));
  }
  return parsed.manifest;
}

}  // namespace torvanel::verify
