/*
 * Writes the diff as human-readable lines to a FILE: one line per differing manifest value or
 * missing manifest, one per reported landblock, and a summary line. Landblocks are named by their
 * placement file name and manifest values by the manifest name and line number, so each line
 * points at a file. A changed landblock is condensed into counts, the keys changed across all its
 * placements and the largest float distance.
 */
#include "text_output.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/placement_parse.hpp"
#include "torvanel/bake/text_shape.hpp"

namespace torvanel::diff {
namespace {

using Kind = LandblockDifference::Kind;

std::string_view state_text(ManifestState state) {
  switch (state) {
    case ManifestState::Same: return "same";
    case ManifestState::Different: return "different";
    case ManifestState::OnlyInA: return "only in A";
    case ManifestState::OnlyInB: return "only in B";
    case ManifestState::InNeither: return "in neither";
  }
  return "";
}

// "obj_id, z; largest float difference 0.250000": the keys of the values
// that changed in any placement, in key order.
std::string changed_keys(const PlacementChanges& changes) {
  // One bit per index of kPlacementKeys, so a key is listed once however many placements change
  // it, and keys come out in index order.
  uint32_t keys = 0;  // bit i: bake::kPlacementKeys[i]
  for (const ChangedPlacement& change : changes.changed) {
    for (const ChangedValue& value : change.values) keys |= uint32_t{1} << value.key_index;
  }
  std::string text;
  for (size_t i = 0; i < bake::kPlacementKeys.size(); ++i) {
    if ((keys >> i & 1) == 0) continue;
    if (!text.empty()) text += ", ";
    text += bake::kPlacementKeys[i];
  }
  // A zero largest means only non-float values changed, so the float part is left out.
  if (changes.largest != SixDecimal()) {
    text += fmt::format("; largest float difference {}", changes.largest.text());
  }
  return text;
}

}  // namespace

void TextOutput::manifest(const ManifestComparison& comparison) {
  const std::string_view name = bake::kManifestName;
  if (comparison.in_a != comparison.in_b) {
    // Reached when exactly one side has a manifest; the comparison then holds no lines.
    fmt::print(out_, "{}: {}\n", name, state_text(comparison.state()));
    return;
  }
  for (const ManifestLineDifference& line : comparison.lines) {
    // line.line is 1-based, hence the minus one when indexing kManifestKeys.
    fmt::print(out_, "{}:{}: {}: {} in A, {} in B\n", name, line.line,
               bake::kManifestKeys[line.line - 1], bake::shown(line.a, SIZE_MAX),
               bake::shown(line.b, SIZE_MAX));
  }
}

void TextOutput::landblock(const LandblockDifference& difference) {
  const std::string name =
      bake::landblock_file_name(difference.landblock, bake::LandblockFileKind::Placements);
  if (difference.kind != Kind::Changed) {
    fmt::print(out_, "{}: only in {}\n", name, difference.kind == Kind::OnlyInA ? "A" : "B");
    return;
  }
  const PlacementChanges& changes = difference.changes;
  std::string line = fmt::format("{}: {} added, {} removed, {} changed", name,
                                 changes.added.size(), changes.removed.size(),
                                 changes.changed.size());
  // The key list appears only when some placement changed; a landblock that is only reordered
  // shows its zero counts and the order note.
  if (!changes.changed.empty()) line += fmt::format(" ({})", changed_keys(changes));
  if (changes.reordered) line += ", order differs";
  fmt::print(out_, "{}\n", line);
}

void TextOutput::summary(const DiffSummary& s) {
  // The same counts, in the same order, as the JSON summary object.
  fmt::print(out_,
             "manifest {}; landblocks {} identical, {} within tolerance, {} different, {} only in "
             "A, {} only in B; objects {} added, {} removed, {} changed\n",
             state_text(s.manifest.state()), s.identical, s.within_tolerance, s.different,
             s.only_in_a, s.only_in_b, s.added, s.removed, s.changed);
}

}  // namespace torvanel::diff
