#include "block_chain.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "torvanel/common/file_io.hpp"
#include "torvanel/common/try.hpp"
#include "torvanel/dat/archive_format.hpp"

// Archive writers lay a record's blocks one after another, so a chain is
// read ahead as the span it takes when they are (one read for the whole
// record) and walked inside it. A block outside that span is read by
// itself, its pointer and the payload every block gives in one read. The
// bytes a chain takes are the same whichever read brings them, and a
// chain fails where the block-by-block walk would: a read ahead that comes
// back short or fails is no error by itself, only a byte the chain needs
// and cannot get is.

namespace torvanel::dat {
namespace {

using common::IoError;

// Fills `out` from `offset`; the end of the file before it is full is an error.
std::expected<void, IoError> read_exact(int fd, uint64_t offset, std::span<uint8_t> out) {
  TV_TRY(size_t got, common::read_at(fd, offset, out));
  if (got < out.size()) return std::unexpected(IoError::unexpected_eof());
  return {};
}

// A stretch of the file in memory: the bytes from `start` that the last
// read into the buffer gave, fewer than asked for at the end of the file.
class Window {
 public:
  explicit Window(size_t capacity)
      : buffer_(std::make_unique_for_overwrite<uint8_t[]>(capacity)), capacity_(capacity) {}

  // Replaces the window by up to `length` bytes (at most the capacity) from
  // `at`. On failure it holds nothing.
  std::expected<void, IoError> fill(int fd, uint64_t at, size_t length) {
    start_ = at;
    held_ = 0;
    TV_TRY(held_, common::read_at(fd, at, std::span(buffer_.get(), std::min(length, capacity_))));
    return {};
  }

  // The bytes held from `at` on, at most `length` of them: empty when the
  // window does not hold the byte at `at`.
  std::span<const uint8_t> from(uint64_t at, size_t length) const {
    if (at < start_ || at - start_ >= held_) return {};
    const size_t skip = static_cast<size_t>(at - start_);
    return {buffer_.get() + skip, std::min(length, held_ - skip)};
  }

 private:
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_;
  uint64_t start_ = 0;
  size_t held_ = 0;
};

}  // namespace

DatResult<std::vector<uint8_t>> read_chain(int fd, uint64_t file_size, uint32_t block_size,
                                           uint32_t offset, uint32_t size) {
  if (size == 0) return std::vector<uint8_t>{};
  // A chain holds at least one next pointer besides its payload: a size the
  // file cannot hold is refused before a buffer of that size exists.
  if (uint64_t{size} + kBlockPointerSize > file_size) {
    return std::unexpected(IoError::unexpected_eof());
  }

  const uint64_t payload = block_size - kBlockPointerSize;  // at least 1
  // The read ahead: `size` bytes and the pointers of the blocks that carry
  // them, but no more than twice the size and a pointer (whole chains of
  // blocks at least half payload, block size 8 and up) and no more than
  // the file holds from `offset`. The buffer holds at least one block's
  // pointer and payload for the blocks read by themselves; either way it is
  // never larger than the file.
  const uint64_t blocks = (uint64_t{size} + payload - 1) / payload;
  const uint64_t contiguous = std::min(uint64_t{size} + kBlockPointerSize * blocks,
                                       2 * uint64_t{size} + kBlockPointerSize);
  const uint64_t ahead = offset < file_size ? std::min(contiguous, file_size - offset) : 0;
  const uint64_t one_block = kBlockPointerSize + std::min<uint64_t>(payload, size);
  Window window(static_cast<size_t>(std::max(ahead, one_block)));
  // A read ahead that fails leaves the window empty, and the first block is
  // then read by itself, as any block outside the window is.
  if (ahead > 0) (void)window.fill(fd, offset, static_cast<size_t>(ahead));

  std::vector<uint8_t> out(size);
  uint64_t block = offset;
  size_t done = 0;
  // Every block gives at least one byte, so the walk ends after at most
  // `size` blocks, even on a chain that loops.
  for (;;) {
    const size_t left = size - done;
    const size_t block_bytes = kBlockPointerSize + std::min<uint64_t>(payload, left);
    if (window.from(block, kBlockPointerSize).size() < kBlockPointerSize) {
      TV_CHECK(window.fill(fd, block, block_bytes));
      if (window.from(block, kBlockPointerSize).size() < kBlockPointerSize) {
        return std::unexpected(IoError::unexpected_eof());
      }
    }
    uint32_t next;
    // Little-endian, as the reader assumes.
    std::memcpy(&next, window.from(block, kBlockPointerSize).data(), sizeof next);
    const size_t want = next == 0 ? left : block_bytes - kBlockPointerSize;

    const uint64_t first = block + kBlockPointerSize;
    const std::span<const uint8_t> held = window.from(first, want);
    if (!held.empty()) std::memcpy(out.data() + done, held.data(), held.size());
    if (held.size() < want) {
      // A long last block, or the end of the file inside the payload.
      TV_CHECK(read_exact(fd, first + held.size(),
                          std::span(out).subspan(done + held.size(), want - held.size())));
    }
    done += want;
    if (done == size) return out;
    block = next;
  }
}

}  // namespace torvanel::dat
