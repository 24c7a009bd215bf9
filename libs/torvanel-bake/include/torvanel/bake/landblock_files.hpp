#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "torvanel/bake/error.hpp"
#include "torvanel/brambolt/bake.hpp"

namespace torvanel::bake {

// The names of a landblock's two files are "0x" and its id in four
// upper-case hex digits, then one of these.
inline constexpr std::string_view kPlacementSuffix = ".scenery.jsonl";
inline constexpr std::string_view kSidecarSuffix = ".scenery.jsonl.sha256";

// Writes the placements of landblock `lb`, in order, to
// out/0x{lb:04X}.scenery.jsonl, reads the finished file back to hash it and
// writes the hash and "\n" to out/0x{lb:04X}.scenery.jsonl.sha256. Returns
// the JSON Lines file's path. A file that cannot be created fails with
// "create {path}", a failed hash with "sha256 {path}", each with its cause;
// a failed write or flush with the bare system error. Both files are closed
// on return.
Result<std::filesystem::path> write_landblock(const std::filesystem::path& out, uint16_t lb,
                                              std::span<const brambolt::Placement> placements);

}  // namespace torvanel::bake
