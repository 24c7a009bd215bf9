#pragma once

#include <filesystem>
#include <string_view>

#include "torvanel/bake/error.hpp"

namespace torvanel::bake {

// Creates the file or truncates the existing one and writes `text` to it. A
// symbolic link under that name is refused, not followed. Fails with
// "write {path}" and the system error.
Result<void> write_text_file(const std::filesystem::path& path, std::string_view text);

// write_text_file for a file that must be whole or absent: one cut short is
// removed (best effort; the failed write is what is reported).
Result<void> write_text_file_or_none(const std::filesystem::path& path, std::string_view text);

// Removes the file when it is a regular file; anything else under that name
// (a directory, a symbolic link) is left alone and not followed, and so is
// a name that cannot be looked at. Fails with "remove {path}" and the
// system error.
Result<void> remove_regular_file(const std::filesystem::path& path);

}  // namespace torvanel::bake
