#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <expected>
#include <optional>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "torvanel/common/io_error.hpp"

// Files through their descriptors: ownership, reads and writes that go on
// until done, and how a path appears in a message.

namespace torvanel::common {

// Owns a file descriptor and closes it when it goes; -1 owns nothing.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the descriptor, if any; a failure to close is not reported.
  void reset();
  // Closes the descriptor and reports whether that failed; afterwards it
  // owns nothing. Closing nothing succeeds.
  std::expected<void, IoError> close();

 private:
  int fd_ = -1;
};

// Calls `call` (a system call returning a negative value and setting errno
// on failure) again for as long as it fails with EINTR; returns the result
// of the last call.
template <class Call>
auto retry_on_eintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// A path as messages show it: as given, bytes that are not UTF-8 as U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Opens the file for reading.
std::expected<UniqueFd, IoError> open_for_input(const std::filesystem::path& path);

// Creates the file or truncates the existing one, for writing (`mode` is
// applied less the umask). A symbolic link under that name is refused, not
// followed: output never lands outside the directory it is meant for.
std::expected<UniqueFd, IoError> open_for_output(const std::filesystem::path& path,
                                                 mode_t mode = 0666);

// open_for_output of `name` inside the directory open as `dir_fd`.
std::expected<UniqueFd, IoError> open_for_output_at(int dir_fd, const char* name,
                                                    mode_t mode = 0666);

// Removes `name` inside the directory open as `dir_fd` (AT_FDCWD: a path)
// when it is a regular file. Anything else under that name (a directory, a
// symbolic link) is left alone and not followed, and a name that cannot be
// looked at holds nothing to remove: neither is a failure.
std::expected<void, IoError> remove_regular_file_at(int dir_fd, const char* name);

// Opens the directory and takes an exclusive advisory lock (flock) on it
// without waiting: nothing is created, and the lock goes when the
// descriptor is closed, however the process ends. Holds nothing when
// another open descriptor holds the lock: the caller says why. Fails with
// the system error when the directory does not open.
std::expected<std::optional<UniqueFd>, IoError> try_lock_directory(
    const std::filesystem::path& path);

// A handle on a directory, symbolic links followed, good only as the
// directory of the *_at calls: it needs no read permission on the
// directory.
std::expected<UniqueFd, IoError> open_directory(const std::filesystem::path& path);

// Reads from `offset` until `out` is full or the file ends; returns the
// number of bytes read, less than out.size() only at the end of the file.
std::expected<size_t, IoError> read_at(int fd, uint64_t offset, std::span<uint8_t> out);

// The whole file, read front to back in order: pipes and other unseekable
// files too.
std::expected<std::string, IoError> read_file(const std::filesystem::path& path);

// Writes all of `bytes`, continuing after short and interrupted writes. A
// write that takes nothing without saying why fails as an unexpected end
// ("failed to write whole buffer") rather than being tried forever.
std::expected<void, IoError> write_all(int fd, std::string_view bytes);
std::expected<void, IoError> write_all(int fd, std::span<const uint8_t> bytes);

}  // namespace torvanel::common
