#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The names of the two files a bake writes per landblock: "0x", the
// landblock id in four upper-case hex digits, then kPlacementSuffix or
// kSidecarSuffix.

namespace torvanel::bake {

enum class LandblockFileKind { Placements, Sidecar };

struct LandblockFileName {
  uint16_t landblock = 0;
  LandblockFileKind kind = LandblockFileKind::Placements;
};

// The landblock and kind a file name stands for; nothing for any other
// name (lower-case hex digits included).
std::optional<LandblockFileName> parse_landblock_file_name(std::string_view name);

// The file name of landblock `lb`'s file of `kind`.
std::string landblock_file_name(uint16_t lb, LandblockFileKind kind);

}  // namespace torvanel::bake
