#include "torvanel/bake/text_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

Result<void> remove_regular_file(const std::filesystem::path& path) {
  // A name that cannot be looked at holds no file to remove; a later write
  // to it reports what stands there.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    Error cause(common::IoError::last_os_error());
    return std::unexpected(
        std::move(cause).context(fmt::format("remove {}", common::path_text(path))));
  }
  return {};
}

}  // namespace torvanel::bake
