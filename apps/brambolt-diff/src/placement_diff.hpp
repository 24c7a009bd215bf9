#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "six_decimal.hpp"
#include "torvanel/bake/error.hpp"

namespace torvanel::diff {

// What identifies a placement within its landblock: the terrain vertex
// whose scene placed it and the object's index in that scene.
struct PlacementKey {
  uint32_t cell_x = 0;
  uint32_t cell_y = 0;
  uint32_t obj_idx = 0;

  auto operator<=>(const PlacementKey&) const = default;
};

// A placement found on one side only.
struct LonePlacement {
  PlacementKey key;
  uint32_t obj_id = 0;
};

// One value of a placement that differs between the sides.
struct ChangedValue {
  size_t key_index = 0;  // into bake::kPlacementKeys
  std::string a, b;      // the texts as the lines hold them ("obj_id" in quotes)
};

// A placement on both sides whose values differ.
struct ChangedPlacement {
  PlacementKey key;
  std::vector<ChangedValue> values;  // in key order
  SixDecimal largest;                // the largest distance among the floats; zero if none
};

// How the placements of two files of one landblock differ.
struct PlacementChanges {
  std::vector<LonePlacement> added;      // only in B, in B's order
  std::vector<LonePlacement> removed;    // only in A, in A's order
  std::vector<ChangedPlacement> changed; // in A's order
  // The placements of both sides come in another order.
  bool reordered = false;
  // The largest float distance of all changes; zero if none.
  SixDecimal largest;

  bool empty() const { return added.empty() && removed.empty() && changed.empty() && !reordered; }
};

// Compares two placement files, given their contents and the names their
// faults are reported under. Placements pair up by key. A float whose texts
// differ counts as equal when they lie at most `tolerance` apart (with a
// tolerance given); any other value that differs is a change. A file that
// is not a placement file (a line the bake does not write, a line without
// its line feed, a key that repeats) fails with "{name}:{line}: {what}".
bake::Result<PlacementChanges> compare_placements(std::string_view a, std::string_view a_name,
                                                  std::string_view b, std::string_view b_name,
                                                  const std::optional<SixDecimal>& tolerance);

}  // namespace torvanel::diff
