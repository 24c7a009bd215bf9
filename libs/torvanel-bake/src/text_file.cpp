#include "torvanel/bake/text_file.hpp"

#include <fcntl.h>

#include <fmt/format.h>

#include "torvanel/common/file_io.hpp"
#include "torvanel/common/io_error.hpp"

namespace torvanel::bake {
namespace {

std::expected<void, common::IoError> create_and_write(const std::filesystem::path& path,
                                                      std::string_view text) {
  TV_TRY(common::UniqueFd fd, common::open_for_output(path));
  return common::write_all(fd.get(), text);
}

}  // namespace

Result<void> write_text_file(const std::filesystem::path& path, std::string_view text) {
  TV_CHECK_CONTEXT(create_and_write(path, text),
                   fmt::format("write {}", common::path_text(path)));
  return {};
}

Result<void> write_text_file_or_none(const std::filesystem::path& path, std::string_view text) {
  Result<void> written = write_text_file(path, text);
  if (!written) (void)remove_regular_file(path);
  return written;
}

Result<void> remove_regular_file(const std::filesystem::path& path) {
  // A name that cannot be looked at holds no file to remove; a later write
  // to it reports what stands there.
  TV_CHECK_CONTEXT(common::remove_regular_file_at(AT_FDCWD, path.c_str()),
                   fmt::format("remove {}", common::path_text(path)));
  return {};
}

}  // namespace torvanel::bake
