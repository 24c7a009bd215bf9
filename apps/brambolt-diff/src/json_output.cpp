/*
 * Writes the diff as JSON Lines to a FILE, one object per fmt::print call, each ending in a
 * newline. Manifest keys and values come from files and go through json_string. Placement values
 * are printed as they stand because their texts are already JSON tokens. Landblocks and obj_ids
 * are printed as quoted hex strings. The three DiffOutput methods only format; the counts and the
 * order come from the caller.
 */
#include "json_output.hpp"

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/placement_parse.hpp"
#include "torvanel/common/utf8.hpp"

namespace torvanel::diff {
namespace {

using Kind = LandblockDifference::Kind;

// `bytes` as a JSON string: ill-formed UTF-8 as U+FFFD, the quote, the
// backslash and control characters escaped.
std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  // utf8_lossy replaces ill-formed sequences first, so only ASCII bytes need escaping and bytes
  // 0x80 and above pass through unchanged.
  for (char c : common::utf8_lossy(bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += fmt::format("\\u{:04x}", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string_view state_name(ManifestState state) {
  switch (state) {
    case ManifestState::Same: return "same";
    case ManifestState::Different: return "different";
    case ManifestState::OnlyInA: return "only_in_a";
    case ManifestState::OnlyInB: return "only_in_b";
    case ManifestState::InNeither: return "in_neither";
  }
  // Reached only for a value outside the enumerators; it keeps every path returning.
  return "";
}

// The members every placement difference begins with.
std::string placement_head(std::string_view type, uint16_t lb, const PlacementKey& key) {
  // Leaves the object open after source_obj_idx so callers append their own members and the
  // closing brace. The landblock is four uppercase hex digits, e.g. 16449 prints as 0x4041.
  return fmt::format(
      R"({{"type":"{}","landblock":"0x{:04X}","source_cell_x":{},"source_cell_y":{},)"
      R"("source_obj_idx":{})",
      type, lb, key.cell_x, key.cell_y, key.obj_idx);
}

}  // namespace

void JsonOutput::manifest(const ManifestComparison& comparison) {
  // A comparison in which neither side has a manifest counts as same() and is not handed here, so
  // unequal flags mean exactly one side has one.
  if (comparison.in_a != comparison.in_b) {
    fmt::print(out_, "{{\"type\":\"manifest\",\"only_in\":\"{}\"}}\n", comparison.in_a ? "a" : "b");
    return;
  }
  for (const ManifestLineDifference& line : comparison.lines) {
    // line.line is 1-based, hence the minus one when indexing kManifestKeys.
    fmt::print(out_, "{{\"type\":\"manifest\",\"line\":{},\"key\":{},\"a\":{},\"b\":{}}}\n",
               line.line, json_string(bake::kManifestKeys[line.line - 1]), json_string(line.a),
               json_string(line.b));
  }
}

void JsonOutput::landblock(const LandblockDifference& difference) {
  const uint16_t lb = difference.landblock;
  if (difference.kind != Kind::Changed) {
    fmt::print(out_, "{{\"type\":\"landblock\",\"landblock\":\"0x{:04X}\",\"only_in\":\"{}\"}}\n",
               lb, difference.kind == Kind::OnlyInA ? "a" : "b");
    return;
  }
  const PlacementChanges& changes = difference.changes;
  for (const LonePlacement& p : changes.added) {
    fmt::print(out_, "{},\"obj_id\":\"0x{:08X}\"}}\n", placement_head("added", lb, p.key),
               p.obj_id);
  }
  for (const LonePlacement& p : changes.removed) {
    fmt::print(out_, "{},\"obj_id\":\"0x{:08X}\"}}\n", placement_head("removed", lb, p.key),
               p.obj_id);
  }
  for (const ChangedPlacement& change : changes.changed) {
    // The texts are JSON already: "obj_id" a string in quotes, the floats
    // numbers.
    std::string values;
    for (const ChangedValue& value : change.values) {
      if (!values.empty()) values += ',';
      // Members are joined by commas with none before the first; key names from kPlacementKeys are
      // inserted without escaping.
      values += fmt::format("\"{}\":[{},{}]", bake::kPlacementKeys[value.key_index], value.a,
                            value.b);
    }
    // The triple braces print a literal brace on each side of the joined values.
    fmt::print(out_, "{},\"values\":{{{}}},\"largest_float_difference\":{}}}\n",
               placement_head("changed", lb, change.key), values, change.largest.text());
  }
  // The order object follows every added, removed and changed object of the same landblock.
  if (changes.reordered) {
    fmt::print(out_, "{{\"type\":\"order\",\"landblock\":\"0x{:04X}\"}}\n", lb);
  }
}

void JsonOutput::summary(const DiffSummary& s) {
  fmt::print(out_,
             R"({{"type":"summary","manifest":"{}","landblocks_identical":{},)"
             R"("landblocks_within_tolerance":{},"landblocks_different":{},)"
             R"("landblocks_only_in_a":{},"landblocks_only_in_b":{},"objects_added":{},)"
             R"("objects_removed":{},"objects_changed":{}}})"
             "\n",
             state_name(s.manifest.state()), s.identical, s.within_tolerance, s.different,
             s.only_in_a, s.only_in_b, s.added, s.removed, s.changed);
}

}  // namespace torvanel::diff
