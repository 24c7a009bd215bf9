/*
 * Opens one archive file; a failure to open it gets "open" and the path as its outer message.
 */
#include "torvanel/bake/archive_set.hpp"

#include <fmt/format.h>

#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {

Result<dat::DatDatabase> open_archive(const std::filesystem::path& path) {
  TV_TRY_CONTEXT(dat::DatDatabase db, dat::DatDatabase::open(path),
                 fmt::format("open {}", common::path_text(path)));
  return db;
}

}  // namespace torvanel::bake
