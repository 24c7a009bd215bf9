#include "line_check.hpp"

#include <fmt/format.h>

#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/placement_parse.hpp"

namespace torvanel::verify {
namespace {

using bake::kPlacementKeys;

constexpr float kLandblockSize = 192.0f;

bool within_landblock(float v) { return v >= 0.0f && v <= kLandblockSize; }

}  // namespace

std::optional<std::string> check_placement_line(std::string_view line) {
  auto parsed = bake::parse_placement_line(line);
  if (!parsed) return parsed.error();
  const brambolt::Placement& p = parsed->placement;
  for (size_t index : {size_t{1}, size_t{2}}) {
    if (!within_landblock(index == 1 ? p.x : p.y)) {
      return fmt::format("\"{}\" value {} lies outside the landblock (0 to 192)",
                         kPlacementKeys[index], parsed->values[index]);
    }
  }

  // The shapes hold; what remains is whether each float is the text the
  // bake prints for the value it denotes. Printing the parsed placement
  // again with the bake's own formatter tells.
  std::string canonical;
  bake::append_placement_line(canonical, p);
  canonical.pop_back();  // the line feed
  if (canonical == line) return std::nullopt;
  auto reprinted = bake::parse_placement_line(canonical);
  for (size_t i = 0; reprinted && i < kPlacementKeys.size(); ++i) {
    if (parsed->values[i] != reprinted->values[i]) {
      return fmt::format(
          "\"{}\" value {} is not a single-precision number as the bake prints it (the nearest "
          "prints as {})",
          kPlacementKeys[i], parsed->values[i], reprinted->values[i]);
    }
  }
  return "differs from the bake's text for the values it holds";
}

}  // namespace torvanel::verify
