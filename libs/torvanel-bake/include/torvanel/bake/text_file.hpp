#pragma once

#include <filesystem>
#include <string_view>

#include "torvanel/bake/error.hpp"

namespace torvanel::bake {

// Creates the file or truncates the existing one and writes `text` to it. A
// symbolic link under that name is refused, not followed. Fails with
// "write {path}" and the system error.
Result<void> write_text_file(const std::filesystem::path& path, std::string_view text);

}  // namespace torvanel::bake
