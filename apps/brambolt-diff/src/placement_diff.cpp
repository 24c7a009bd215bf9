/*
 * Parses two placement file texts and pairs their placements by PlacementKey. Each text is split
 * into lines, and each line is parsed and indexed by key, so a malformed line or a repeated key
 * fails before any comparison. A is then walked in line order: keys missing from B are removed,
 * and keys on both sides have their values compared under the optional tolerance. Matched B line
 * numbers are collected to detect a change of order. B is walked last to find added keys.
 */
#include "placement_diff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "torvanel/bake/placement_parse.hpp"

namespace torvanel::diff {
namespace {

using bake::kFirstFloatKey;
using bake::kFloatKeys;
using bake::ParsedPlacement;

// The placements of one file in line order, and where each key stands.
struct PlacementFile {
  std::vector<ParsedPlacement> lines;
  // Index of each key in lines; read_placements rejects a second occurrence, so each key maps to
  // one line.
  std::map<PlacementKey, size_t> by_key;
};

PlacementKey key_of(const ParsedPlacement& parsed) {
  const brambolt::Placement& p = parsed.placement;
  return {p.source_cell_x, p.source_cell_y, p.source_obj_idx};
}

bake::Result<PlacementFile> read_placements(std::string_view text, std::string_view name) {
  PlacementFile file;
  // A line is pushed only after passing every check, so size plus one is the 1-based number of the
  // line being parsed.
  auto fault = [&](std::string what) {
    return std::unexpected(
        bake::Error::msg(fmt::format("{}:{}: {}", name, file.lines.size() + 1, what)));
  };
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    // A final line without its line feed fails; an empty text gives a file with no placements.
    if (newline == std::string_view::npos) return fault("line does not end with a line feed");
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (line.empty()) return fault("empty line");
    auto parsed = bake::parse_placement_line(line);
    if (!parsed) return fault(std::move(parsed).error());
    const PlacementKey key = key_of(*parsed);
    // emplace keeps the existing index when the key is present, which lets the message name the
    // earlier line.
    auto [at, inserted] = file.by_key.emplace(key, file.lines.size());
    if (!inserted) {
      return fault(fmt::format(
          "placement source_cell_x {}, source_cell_y {}, source_obj_idx {} repeats line {}",
          key.cell_x, key.cell_y, key.obj_idx, at->second + 1));
    }
    file.lines.push_back(*parsed);
  }
  return file;
}

// The values of `a` and `b` (same key) that differ beyond the tolerance.
ChangedPlacement compare_values(const ParsedPlacement& a, const ParsedPlacement& b,
                                const std::optional<SixDecimal>& tolerance) {
  ChangedPlacement change{key_of(a), {}, {}};
  // The values after the floats are the key, equal on both sides.
  for (size_t i = 0; i < kFirstFloatKey + kFloatKeys; ++i) {
    if (a.values[i] == b.values[i]) continue;
    if (i >= kFirstFloatKey) {
      // Float texts that differ are measured as exact decimals, e.g. 55.250000 against 55.250001
      // is 0.000001 apart and is skipped under a tolerance of 0.000001.
      const SixDecimal distance = SixDecimal::distance(a.values[i], b.values[i]);
      if (tolerance && distance <= *tolerance) continue;
      // Only distances that were kept count toward largest; without a tolerance every differing
      // float is kept.
      change.largest = std::max(change.largest, distance);
    }
    // Values before kFirstFloatKey, such as obj_id, count as changed whenever their texts differ.
    change.values.push_back({i, std::string(a.values[i]), std::string(b.values[i])});
  }
  return change;
}

}  // namespace

bake::Result<PlacementChanges> compare_placements(std::string_view a, std::string_view a_name,
                                                  std::string_view b, std::string_view b_name,
                                                  const std::optional<SixDecimal>& tolerance) {
  TV_TRY(PlacementFile side_a, read_placements(a, a_name));
  TV_TRY(PlacementFile side_b, read_placements(b, b_name));
  PlacementChanges changes;
  // B's line of each placement on both sides, in A's order: rising unless
  // the order differs.
  std::vector<size_t> b_lines;
  for (const ParsedPlacement& line : side_a.lines) {
    auto match = side_b.by_key.find(key_of(line));
    if (match == side_b.by_key.end()) {
      changes.removed.push_back({key_of(line), line.placement.obj_id});
      continue;
    }
    // Recorded for every matched key, changed or not, so the order check covers all placements
    // both sides share.
    b_lines.push_back(match->second);
    ChangedPlacement change = compare_values(line, side_b.lines[match->second], tolerance);
    if (change.values.empty()) continue;
    changes.largest = std::max(changes.largest, change.largest);
    changes.changed.push_back(std::move(change));
  }
  for (const ParsedPlacement& line : side_b.lines) {
    if (!side_a.by_key.contains(key_of(line))) {
      changes.added.push_back({key_of(line), line.placement.obj_id});
    }
  }
  // E.g. A holds keys p then q and B holds q then p: b_lines is 1, 0, not sorted, so the landblock
  // counts as reordered. Placements on one side only never enter b_lines, so adding or removing
  // them does not by itself count as reordering.
  changes.reordered = !std::is_sorted(b_lines.begin(), b_lines.end());
  return changes;
}

}  // namespace torvanel::diff
