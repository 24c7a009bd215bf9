#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "torvanel/bake/error.hpp"

namespace torvanel::bake {

// The SHA-256 of `bytes` as 64 lower-case hex characters. Fails only when
// the digest itself cannot be computed.
Result<std::string> sha256_hex(std::string_view bytes);

// The file's SHA-256 as 64 lower-case hex characters, read front to back in
// 64 KiB reads. Fails with "open for hash {path}" and the system error when
// the file does not open, and with the bare system error when a read fails.
// A stop requested through `stop` ends the reading before its next read,
// with the error "hash of {path} stopped".
Result<std::string> sha256_file(const std::filesystem::path& path, std::stop_token stop = {});

}  // namespace torvanel::bake
