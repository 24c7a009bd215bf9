#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "torvanel/brambolt/bake.hpp"

// A line of a placement file read back: the inverse of
// append_placement_line.

namespace torvanel::bake {

// The keys of a placement line, in line order.
inline constexpr std::array<std::string_view, 12> kPlacementKeys{
    "obj_id", "x", "y", "z", "qw", "qx", "qy", "qz", "scale",
    "source_cell_x", "source_cell_y", "source_obj_idx",
};

// The eight floats are the keys [kFirstFloatKey, kFirstFloatKey + kFloatKeys).
inline constexpr size_t kFirstFloatKey = 1;
inline constexpr size_t kFloatKeys = 8;

// A placement line taken apart.
struct ParsedPlacement {
  brambolt::Placement placement;
  // The text of each value exactly as the line has it, in key order
  // ("obj_id" with its quotes); views into the parsed line.
  std::array<std::string_view, kPlacementKeys.size()> values;
};

// Parses one line of a placement file, given without its line feed: the
// twelve keys in order without blanks, "obj_id" as "0x" and eight
// upper-case hex digits in quotes, the eight floats as an optional "-",
// plain decimal digits, "." and six decimals denoting a finite
// single-precision value (read as the nearest one; "-0.000000", the text of
// a negative value too small for six decimals, reads as the smallest
// negative float), the source cell column and row 0-8 and the object index
// a plain decimal below 2^32. Otherwise describes the first fault, naming
// its key.
//
// Whether each float is the very text the bake prints for its value, and
// whether the position lies within the landblock, is for the caller to
// judge.
std::expected<ParsedPlacement, std::string> parse_placement_line(std::string_view line);

}  // namespace torvanel::bake
