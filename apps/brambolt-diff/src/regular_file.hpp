#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "torvanel/bake/error.hpp"

namespace torvanel::diff {

// The contents of the file at `path` (symbolic links followed), or nothing
// when there is no file there. Anything but a regular file fails with
// "{path}: not a regular file" (so that a FIFO is never waited on), a read
// with "read {path}" and the system error.
bake::Result<std::optional<std::string>> read_regular_file(const std::filesystem::path& path);

}  // namespace torvanel::diff
