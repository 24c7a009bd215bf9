#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "torvanel/bake/caches.hpp"
#include "torvanel/bake/error.hpp"
#include "torvanel/brambolt/bake_mode.hpp"
#include "torvanel/brambolt/candidate.hpp"

namespace torvanel::explain {

// One landblock baked in memory with every candidate's fate.
struct Explanation {
  uint16_t landblock = 0;
  brambolt::BakeMode mode = brambolt::BakeMode::AceCompat;
  uint32_t region_did = 0;
  // Every candidate in the engine's order.
  std::vector<brambolt::Candidate> candidates;
  // The building of each footprint the engine was given: a Building
  // candidate's blocker.building indexes this list.
  std::vector<bake::BuildingFootprints::Source> buildings;
  // Set when the static-object record is there but does not decode: the
  // landblock was baked without buildings, as the bake does.
  std::optional<std::string> buildings_warning;
};

// Bakes landblock `lb` of the archives in `dat_dir` as the bake does (the
// same pre-flight, Region, records, caches, building footprints and engine)
// and writes nothing. Fails as the bake does when the pre-flight refuses the
// directory or the Region cannot be had; fails as well when the
// landblock's terrain record is missing ("LB 0x{:04X}: CellLandblock
// 0x{:08X} not in cell.dat") or does not decode.
bake::Result<Explanation> explain_landblock(const std::filesystem::path& dat_dir,
                                            uint32_t region_did, uint16_t lb,
                                            brambolt::BakeMode mode);

}  // namespace torvanel::explain
