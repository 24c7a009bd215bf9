#pragma once

#include <filesystem>
#include <string>

#include "torvanel/bake/error.hpp"
#include "torvanel/dat/database.hpp"

namespace torvanel::bake {

// What the pre-flight hands to the run: the portal and cell archives, open
// for the whole run, and the SHA-256 of each of the three archive files as
// 64 lower-case hex characters.
struct DatDirCheck {
  dat::DatDatabase portal;
  dat::DatDatabase cell;
  std::string portal_hash;
  std::string cell_hash;
  std::string local_hash;
};

// How the pre-flight hashes the three archive files: one after the other
// on the calling thread, or each on a thread of its own. The outcome is the
// same.
enum class ArchiveHashing { kInTurn, kConcurrent };

// Checks that `dat_dir` holds the three retail archives, untouched by
// modding tools, opens and hashes them. Refuses, in this order: a path that
// is no directory; an archive file that is missing or not a regular file;
// a non-empty custom_textures/, an "iter-*" entry or a "*.wbproj" entry; an
// archive that does not open; an archive holding a modder-allocated record
// id. The local archive is closed again before returning. Logs the
// "pre-flight ok" line at INFO on success. Of several archives that cannot
// be hashed, the first in the order portal, cell, local is reported.
Result<DatDirCheck> check_dat_dir(const std::filesystem::path& dat_dir,
                                  ArchiveHashing hashing = ArchiveHashing::kInTurn);

}  // namespace torvanel::bake
