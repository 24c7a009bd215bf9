#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "explain.hpp"
#include "torvanel/brambolt/candidate.hpp"

// The two prints of an explanation. Both give the values computed for each
// candidate up to its fate and no others, floats as the placement lines
// print them (six decimals, common::format_fixed6), ids as "0x" and eight
// upper-case hex digits. A Placed candidate's values are, text for text,
// those of the bake's line for it.

namespace torvanel::explain {

inline constexpr size_t kFateCount = static_cast<size_t>(brambolt::Fate::Placed) + 1;

// How many candidates met each fate, indexed by the Fate's value.
using FateCounts = std::array<uint64_t, kFateCount>;

FateCounts count_fates(const Explanation& explanation);

// Readable text: a heading line, then one block per vertex (a line naming
// the vertex and its scene, then one indented line per candidate with its
// values as key=value), then the summary line
//   "summary: {n} candidates, no-scene={n} frequency={n} ... placed={n}".
std::string format_text(const Explanation& explanation);

// JSON Lines: one object per candidate, keys in this order and each only
// when computed: cell_x, cell_y, scene_id, obj_idx, obj_id, fate, reason,
// x, y, slope, min_slope, max_slope, z, heading, qw, qz, scale, footprint
// ({"min_x", "min_y", "max_x", "max_y"}), then for a building blocker
// blocker_building (its index in the landblock's building list) and
// blocker_model_id, for an object blocker blocker_cell_x, blocker_cell_y,
// blocker_obj_idx and blocker_obj_id. A float that is not finite is a
// string ("nan", "-inf"). The last line is the summary,
//   {"summary":{"no-scene":{n},...,"placed":{n}}}
// with every fate, in engine order.
std::string format_json_lines(const Explanation& explanation);

}  // namespace torvanel::explain
