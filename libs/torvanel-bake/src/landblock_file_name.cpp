/*
 * Converts between a landblock id with a file kind and the output names "0x", four upper-case hex
 * digits, and the placement or sidecar suffix.
 */
#include "torvanel/bake/landblock_file_name.hpp"

#include <fmt/format.h>

#include <charconv>

#include "torvanel/bake/landblock_files.hpp"
#include "torvanel/bake/text_shape.hpp"

namespace torvanel::bake {

std::optional<LandblockFileName> parse_landblock_file_name(std::string_view name) {
  constexpr size_t kStem = 6;  // "0xXXYY"
  // Lower-case digits are refused, so "0x0a3f" followed by a suffix is no landblock file, and
  // neither is a name with any other suffix.
  if (name.size() < kStem || !name.starts_with("0x") || !is_upper_hex(name.substr(2, 4))) {
    return std::nullopt;
  }
  LandblockFileName file;
  const std::string_view suffix = name.substr(kStem);
  if (suffix == kPlacementSuffix) {
    file.kind = LandblockFileKind::Placements;
  } else if (suffix == kSidecarSuffix) {
    file.kind = LandblockFileKind::Sidecar;
  } else {
    return std::nullopt;
  }
  // The four digits were checked above as upper-case hex, so the conversion reads them all;
  // "0x0A3F" gives 0x0A3F.
  std::from_chars(name.data() + 2, name.data() + kStem, file.landblock, 16);
  return file;
}

std::string landblock_file_name(uint16_t lb, LandblockFileKind kind) {
  return fmt::format("0x{:04X}{}", lb,
                     kind == LandblockFileKind::Placements ? kPlacementSuffix : kSidecarSuffix);
}

}  // namespace torvanel::bake
