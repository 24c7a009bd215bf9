/*
 * Decides what the map shows: either each landblock's placement count for one bake, or, given a
 * second bake, each landblock's count of differing objects. It also builds the heading texts and
 * the range of the colour scale. Both bakes are read through read_bake, and the counts come from
 * placement_counts or difference_counts.
 */
#include "content.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "measure.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::map {

std::string bake_name(const BakeListing& bake) {
  return fmt::format("mode {}, Region 0x{:08X}", brambolt::bake_mode_name(bake.mode),
                     bake.region_did);
}

bake::Result<MapContent> map_content(const std::filesystem::path& out,
                                     const std::optional<std::filesystem::path>& other) {
  TV_TRY(const BakeListing bake, read_bake(out));
  MapContent content;
  content.heading = bake_name(bake);
  if (other) {
    TV_TRY(const BakeListing theirs, read_bake(*other));
    TV_TRY(content.values, difference_counts(bake, theirs));
    content.subheading =
        fmt::format("objects that differ from {}", bake_name(theirs));
  } else {
    TV_TRY(content.values, placement_counts(bake));
    content.subheading = "placements per landblock";
  }
  // An empty result is an error, so that minmax_element below always has an entry to dereference.
  if (content.values.empty()) {
    return std::unexpected(bake::Error::msg(fmt::format(
        "{}: no placement files", common::path_text(out) +
                                      (other ? " and " + common::path_text(*other) : ""))));
  }
  // The values are compared by count only. A difference map's scale starts at 0, so a landblock
  // without differences takes the scale's low end.
  const auto [low, high] = std::ranges::minmax_element(
      content.values, {}, [](const auto& entry) { return entry.second; });
  content.low = other ? 0 : low->second;
  content.high = high->second;
  return content;
}

std::string picture_title(const MapContent& content) {
  return content.heading + ": " + content.subheading;
}

}  // namespace torvanel::map
