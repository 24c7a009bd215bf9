#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

#include "bake_reader.hpp"
#include "torvanel/bake/error.hpp"

// The number the map shows for each landblock.

namespace torvanel::map {

// A number per landblock id.
using LandblockValues = std::map<uint16_t, uint64_t>;

// Each placement file's number of placements (its lines).
bake::Result<LandblockValues> placement_counts(const BakeListing& bake);

// For every landblock with a placement file in either bake, how many of its
// objects differ between them: objects are matched by their ObjectKey, and
// one counts when it is in one file only or its lines differ. A file in one
// bake only counts all its objects; files with the same bytes count 0 and
// are not parsed. Fails when a file cannot be read, a line is malformed or
// a file holds one key twice.
bake::Result<LandblockValues> difference_counts(const BakeListing& bake,
                                                const BakeListing& other);

}  // namespace torvanel::map
