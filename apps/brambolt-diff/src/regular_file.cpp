/*
 * Reads a file only after a status check, so a missing path gives an empty optional and anything
 * but a regular file fails before it is opened.
 */
#include "regular_file.hpp"

#include <fmt/format.h>

#include <system_error>

#include "torvanel/common/file_io.hpp"

namespace torvanel::diff {

namespace fs = std::filesystem;

bake::Result<std::optional<std::string>> read_regular_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before ec, so a missing path gives nothing whatever ec holds.
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (ec) {
    return std::unexpected(
        bake::Error(ec).context(fmt::format("read {}", common::path_text(path))));
  }
  if (status.type() != fs::file_type::regular) {
    return std::unexpected(
        bake::Error::msg(fmt::format("{}: not a regular file", common::path_text(path))));
  }
  TV_TRY_CONTEXT(std::string text, common::read_file(path),
                 fmt::format("read {}", common::path_text(path)));
  return text;
}

}  // namespace torvanel::diff
