#include "torvanel/bake/landblock_files.hpp"

#include <fmt/format.h>

#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {
namespace {

namespace fs = std::filesystem;

// Creates (or truncates) `path` and writes `bytes` to it.
Result<void> write_new_file(const fs::path& path, std::string_view bytes) {
  TV_TRY_CONTEXT(common::UniqueFd fd, common::open_for_output(path),
                 fmt::format("create {}", common::path_text(path)));
  TV_CHECK(common::write_all(fd.get(), bytes));
  return {};
}

std::string file_name(uint16_t lb, std::string_view suffix) {
  return fmt::format("0x{:04X}{}", lb, suffix);
}

}  // namespace

Result<LandblockFile> format_landblock(std::span<const brambolt::Placement> placements) {
  LandblockFile file;
  for (const brambolt::Placement& placement : placements) {
    append_placement_line(file.jsonl, placement);
  }
  TV_TRY(file.sha256, sha256_hex(file.jsonl));
  return file;
}

Result<fs::path> write_landblock_file(const fs::path& out, uint16_t lb,
                                      const LandblockFile& file) {
  fs::path path = out / file_name(lb, kPlacementSuffix);
  TV_CHECK(write_new_file(path, file.jsonl));
  std::string sidecar = file.sha256;
  sidecar.push_back('\n');
  TV_CHECK(write_new_file(out / file_name(lb, kSidecarSuffix), sidecar));
  return path;
}

Result<fs::path> write_landblock(const fs::path& out, uint16_t lb,
                                 std::span<const brambolt::Placement> placements) {
  TV_TRY(LandblockFile file, format_landblock(placements));
  return write_landblock_file(out, lb, file);
}

}  // namespace torvanel::bake
