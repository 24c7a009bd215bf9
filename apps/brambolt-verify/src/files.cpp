/*
 * Opens and reads files for the verifier without waiting on special files. open_regular opens
 * without blocking, then uses fstat on the open descriptor to require a regular file, and
 * read_small_file builds on it. LineReader splits a descriptor's bytes into lines: chunk_ holds
 * the latest read, begin_ to end_ marks its unread part, and line_ gathers the current line across
 * reads, capped at kMaxLine.
 */
#include "files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "torvanel/common/try.hpp"

namespace torvanel::verify {

using common::IoError;
using common::UniqueFd;

std::expected<UniqueFd, std::string> open_regular(const std::filesystem::path& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; reads
  // of a regular file never block anyway.
  UniqueFd fd(common::retry_on_eintr(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
  if (!fd.valid()) {
    // ENOENT is tested right after the failed open, before another call can change errno, and
    // becomes kMissing rather than a system message.
    if (errno == ENOENT) return std::unexpected(std::string(kMissing));
    return std::unexpected(fmt::format("cannot open: {}", IoError::last_os_error().text()));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    return std::unexpected(fmt::format("cannot open: {}", IoError::last_os_error().text()));
  }
  // The type comes from the open descriptor, so it describes the very file that will be read.
  if (!S_ISREG(st.st_mode)) return std::unexpected("not a regular file");
  return fd;
}

std::expected<std::string, std::string> read_small_file(const std::filesystem::path& path,
                                                        size_t limit) {
  TV_TRY(UniqueFd fd, open_regular(path));
  // One byte more than the limit tells a file of the limit's size from a
  // larger one.
  std::string contents(limit + 1, '\0');
  auto got = common::read_at(
      fd.get(), 0, {reinterpret_cast<uint8_t*>(contents.data()), contents.size()});
  if (!got) return std::unexpected(fmt::format("cannot read: {}", got.error().text()));
  // With a limit of 10, a read that returns 11 bytes shows the file holds more than 10.
  if (*got > limit) return std::unexpected(fmt::format("larger than {} bytes", limit));
  contents.resize(*got);
  return contents;
}

void LineReader::append(std::string_view bytes) {
  // line_ never grows past kMaxLine, so room cannot underflow; with 4000 bytes held and 200
  // arriving, 96 are kept and the line is flagged.
  const size_t room = kMaxLine - line_.size();
  if (bytes.size() > room) too_long_ = true;
  line_.append(bytes.substr(0, room));
}

std::expected<std::optional<LineReader::Line>, IoError> LineReader::next() {
  // Whatever line_ holds was handed out by the previous call.
  line_.clear();
  too_long_ = false;
  for (;;) {
    const char* start = chunk_.data() + begin_;
    const void* newline = std::memchr(start, '\n', end_ - begin_);
    if (newline != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - start);
      append({start, length});
      // The line feed is skipped, so the next call starts on the following line.
      begin_ += length + 1;
      return Line{line_, true, too_long_};
    }
    append({start, end_ - begin_});
    // The window is used up, so the next read refills chunk_ from its start.
    begin_ = end_ = 0;
    const ssize_t n =
        common::retry_on_eintr([&] { return ::read(fd_, chunk_.data(), chunk_.size()); });
    if (n < 0) return std::unexpected(IoError::last_os_error());
    if (n == 0) {
      // End of file with nothing pending ends the lines; otherwise the pending bytes form an
      // unterminated last line.
      if (line_.empty() && !too_long_) return std::nullopt;
      return Line{line_, false, too_long_};
    }
    end_ = static_cast<size_t>(n);
  }
}

}  // namespace torvanel::verify
