#include "torvanel/bake/landblock_files.hpp"

#include <fcntl.h>

#include <utility>

#include <fmt/format.h>

#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {

namespace fs = std::filesystem;

Result<LandblockFile> format_landblock(std::span<const brambolt::Placement> placements) {
  LandblockFile file;
  append_placement_lines(file.jsonl, placements);
  TV_TRY(file.sha256, sha256_hex(file.jsonl));
  return file;
}

LandblockWriter::LandblockWriter(fs::path out) : out_(std::move(out)) {
  if (auto dir = common::open_directory(out_)) dir_ = std::move(*dir);
}

Result<fs::path> LandblockWriter::write(uint16_t lb, const LandblockFile& file) const {
  fs::path path = out_ / landblock_file_name(lb, LandblockFileKind::Placements);
  const fs::path sidecar_path = out_ / landblock_file_name(lb, LandblockFileKind::Sidecar);
  Result<void> written = write_new_file(path, file.jsonl);
  if (written) {
    std::string sidecar = file.sha256;
    sidecar.push_back('\n');
    written = write_new_file(sidecar_path, sidecar);
  }
  if (!written) {
    // Neither an earlier run's sidecar nor one written in part may stand
    // beside a placement file it does not match. Best effort: the failed
    // write is what the run reports.
    (void)remove_file(sidecar_path);
    return std::unexpected(std::move(written).error());
  }
  return path;
}

// Creates (or truncates) `path`, a file of the output directory, and writes
// `bytes` to it.
Result<void> LandblockWriter::write_new_file(const fs::path& path, std::string_view bytes) const {
  auto fd = dir_.valid() ? common::open_for_output_at(dir_.get(), path.filename().c_str())
                         : common::open_for_output(path);
  TV_TRY_CONTEXT(common::UniqueFd opened, std::move(fd),
                 fmt::format("create {}", common::path_text(path)));
  TV_CHECK(common::write_all(opened.get(), bytes));
  return {};
}

// Removes `path`, a file of the output directory, when it is a regular file.
std::expected<void, common::IoError> LandblockWriter::remove_file(const fs::path& path) const {
  return dir_.valid() ? common::remove_regular_file_at(dir_.get(), path.filename().c_str())
                      : common::remove_regular_file_at(AT_FDCWD, path.c_str());
}

Result<fs::path> write_landblock(const fs::path& out, uint16_t lb,
                                 std::span<const brambolt::Placement> placements) {
  TV_TRY(LandblockFile file, format_landblock(placements));
  return LandblockWriter(out).write(lb, file);
}

}  // namespace torvanel::bake
