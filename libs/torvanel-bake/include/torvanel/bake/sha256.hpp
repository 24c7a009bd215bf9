#pragma once

#include <filesystem>
#include <string>

#include "torvanel/bake/error.hpp"

namespace torvanel::bake {

// The file's SHA-256 as 64 lower-case hex characters, read front to back in
// 64 KiB reads. Fails with "open for hash {path}" and the system error when
// the file does not open, and with the bare system error when a read fails.
Result<std::string> sha256_file(const std::filesystem::path& path);

}  // namespace torvanel::bake
