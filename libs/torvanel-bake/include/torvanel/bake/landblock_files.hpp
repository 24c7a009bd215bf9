#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "torvanel/bake/error.hpp"
#include "torvanel/brambolt/bake.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {

// The names of a landblock's two files are "0x" and its id in four
// upper-case hex digits, then one of these.
inline constexpr std::string_view kPlacementSuffix = ".scenery.jsonl";
inline constexpr std::string_view kSidecarSuffix = ".scenery.jsonl.sha256";

// A landblock's JSON Lines file made ready in memory: its bytes, one
// placement line per placement in order, and their SHA-256 in hex.
struct LandblockFile {
  std::string jsonl;
  std::string sha256;
};

// Formats and hashes the placements. Touches no file, so it may run on any
// thread; fails only when the digest cannot be computed.
Result<LandblockFile> format_landblock(std::span<const brambolt::Placement> placements);

// Writes landblock files into one output directory.
class LandblockWriter {
 public:
  // Takes a handle on `out` once, so that creating a file does not walk the
  // directory's whole path again; where no handle can be had, each file is
  // created by its full path, with the same outcome.
  explicit LandblockWriter(std::filesystem::path out);

  // Writes `file.jsonl` to out/0x{lb:04X}.scenery.jsonl, closes it, then
  // writes `file.sha256` and "\n" to out/0x{lb:04X}.scenery.jsonl.sha256.
  // Returns the JSON Lines file's path. A file that cannot be created fails
  // with "create {path}" and its cause, a failed write with the bare system
  // error. Both files are closed on return. On failure the landblock has no
  // sidecar (a regular file under that name is removed, as far as it can
  // be): what was written of its JSON Lines file stays, vouched for by
  // nothing.
  Result<std::filesystem::path> write(uint16_t lb, const LandblockFile& file) const;

 private:
  Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) const;
  std::expected<void, common::IoError> remove_file(const std::filesystem::path& path) const;

  std::filesystem::path out_;
  common::UniqueFd dir_;
};

// format_landblock, then LandblockWriter::write.
Result<std::filesystem::path> write_landblock(const std::filesystem::path& out, uint16_t lb,
                                              std::span<const brambolt::Placement> placements);

}  // namespace torvanel::bake
