/*
 * Implements the descriptor helpers on POSIX calls: each call goes through retry_on_eintr, each
 * open wraps its result in a UniqueFd that owns nothing when the open failed, and errno is taken
 * into IoError right after the failing call. Reads and writes loop until the buffer is done or the
 * file ends. Every descriptor opened here carries O_CLOEXEC.
 */
#include "torvanel/common/file_io.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "torvanel/common/utf8.hpp"

namespace torvanel::common {
namespace {

// Everything the descriptor yields from where it stands to its end.
std::expected<std::string, IoError> read_to_end(int fd) {
  std::string text;
  // Only sequential read() is used, so pipes and other unseekable files work; the 64 KiB buffer
  // sits on the stack.
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = retry_on_eintr([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) return std::unexpected(IoError::last_os_error());
    // A zero-byte read is the end of the file; an empty file yields an empty string.
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

void UniqueFd::reset() {
  // The result of close is ignored; setting -1 makes a second reset or the destructor do nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::expected<void, IoError> UniqueFd::close() {
  // The descriptor is gone after close() whatever it returns, EINTR
  // included: it is never closed twice.
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0) return std::unexpected(IoError::last_os_error());
  return {};
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

std::expected<UniqueFd, IoError> open_for_input(const std::filesystem::path& path) {
  UniqueFd fd(retry_on_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd.valid()) return std::unexpected(IoError::last_os_error());
  return fd;
}

std::expected<UniqueFd, IoError> open_for_output(const std::filesystem::path& path, mode_t mode) {
  return open_for_output_at(AT_FDCWD, path.c_str(), mode);
}

std::expected<UniqueFd, IoError> open_for_output_at(int dir_fd, const char* name, mode_t mode) {
  UniqueFd fd(retry_on_eintr([&] {
    return ::openat(dir_fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  }));
  if (!fd.valid()) return std::unexpected(IoError::last_os_error());
  return fd;
}

std::expected<void, IoError> remove_regular_file_at(int dir_fd, const char* name) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW looks at a link itself, so a link to a regular file is not removed; a name
  // that fails to stat counts as nothing to remove.
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return {};
  // ENOENT is not a failure: the file went between the stat and the unlink.
  if (::unlinkat(dir_fd, name, 0) != 0 && errno != ENOENT) {
    return std::unexpected(IoError::last_os_error());
  }
  return {};
}

std::expected<std::optional<UniqueFd>, IoError> try_lock_directory(
    const std::filesystem::path& path) {
  UniqueFd fd(retry_on_eintr(
      [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!fd.valid()) return std::unexpected(IoError::last_os_error());
  if (retry_on_eintr([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
    // EWOULDBLOCK means another descriptor holds the lock; returning here closes ours as fd goes
    // out of scope.
    if (errno == EWOULDBLOCK) return std::nullopt;
    return std::unexpected(IoError::last_os_error());
  }
  return fd;
}

std::expected<UniqueFd, IoError> open_directory(const std::filesystem::path& path) {
  UniqueFd fd(retry_on_eintr(
      [&] { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (!fd.valid()) return std::unexpected(IoError::last_os_error());
  return fd;
}

std::expected<size_t, IoError> read_at(int fd, uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = retry_on_eintr([&] {
      return ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    });
    if (n < 0) return std::unexpected(IoError::last_os_error());
    // End of file stops the loop early, so the count returned is short.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::expected<std::string, IoError> read_file(const std::filesystem::path& path) {
  auto fd = open_for_input(path);
  if (!fd) return std::unexpected(std::move(fd).error());
  // The descriptor stays open while read_to_end runs and closes when fd goes at the return.
  return read_to_end(fd->get());
}

std::expected<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = retry_on_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return std::unexpected(IoError::last_os_error());
    // A regular file never takes nothing without saying why; do not spin.
    if (n == 0) return std::unexpected(IoError::unexpected_eof("failed to write whole buffer"));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

std::expected<void, IoError> write_all(int fd, std::span<const uint8_t> bytes) {
  // The bytes are viewed as chars without copying, and the string_view overload does the writing.
  return write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace torvanel::common
