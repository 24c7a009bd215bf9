/*
 * Builds a DAT archive image in one byte vector that only grows. add and write_chain append record
 * chains in one of three block layouts. put_block and grow_to copy each block into place and
 * extend the image in whole blocks. finish builds a B-tree directory from the listed entries,
 * keeping the last listing of each id, then stamps the header at kHeaderOffset. The header goes in
 * last because root_offset and file_size are known only after every chain and node is appended;
 * write_file and open_image hand the finished image to disk or to a DatDatabase.
 */
#include "torvanel/writer/archive_writer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "require.hpp"
#include "torvanel/common/file_io.hpp"
#include "torvanel/dat/archive_format.hpp"
#include "torvanel/writer/byte_writer.hpp"

namespace torvanel::writer {
namespace {

constexpr uint8_t kJunk = 0xEE;  // fills the gaps of scattered chains

// Smallest multiple of `multiple` not below `value`: the header end 0x140 + 80 = 400 rounds to 512
// for 256-byte blocks.
uint64_t round_up(uint64_t value, uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Six u32 fields, 24 bytes, which matches kEntrySize and the slot a node leaves for each entry.
void write_entry(ByteWriter& w, const DatFileEntry& e) {
  w.u32(e.bit_flags);
  w.u32(e.id);
  w.u32(e.offset);
  w.u32(e.size);
  w.u32(e.timestamp);
  w.u32(e.version);
}

// Serializes the header fields in field order; finish copies the result over the area the
// constructor reserved.
std::vector<uint8_t> header_bytes(const DatHeader& h) {
  ByteWriter w;
  w.u32(h.magic);
  w.u32(h.block_size);
  w.u32(h.file_size);
  w.u32(h.dataset);
  w.u32(h.subset);
  w.u32(h.free_head);
  w.u32(h.free_tail);
  w.u32(h.free_count);
  w.u32(h.root_offset);
  w.u32(h.new_lru);
  w.u32(h.old_lru);
  w.u32(h.use_lru);
  w.u32(h.master_map_id);
  w.u32(h.engine_version);
  w.u32(h.game_version);
  w.bytes(h.version_string);
  w.u32(h.version_minor);
  return w.take();
}

}  // namespace

ArchiveWriter::ArchiveWriter(uint32_t block_size, DirectoryOptions directory)
    : block_size_(block_size), directory_(directory) {
  // A block's first four bytes are its next pointer, so a smaller block would leave write_chain a
  // payload of zero to divide by.
  require(block_size > dat::kBlockPointerSize, "block size must exceed 4");
  require(directory.node_capacity >= 2 && directory.node_capacity <= dat::kNodeMaxEntries,
          "node capacity must be 2-61");
  header_.block_size = block_size;
  // Blocks start at multiples of the block size after the header, so no
  // block ever sits at offset 0, the null pointer.
  image_.resize(round_up(dat::kHeaderOffset + dat::kHeaderSize, block_size));
}

DatFileEntry ArchiveWriter::add(uint32_t id, std::span<const uint8_t> bytes,
                                const RecordOptions& options) {
  // Owns the compressed bytes that `stored` views, so it must live until write_chain below has
  // copied them.
  std::vector<uint8_t> packed;
  if (options.compress) packed = compress_lrs(bytes);
  const std::span<const uint8_t> stored = options.compress ? packed : bytes;
  // The entry records the stored size, which is the compressed size when compressing, not
  // bytes.size().
  const DatFileEntry entry{
      .bit_flags = options.bit_flags | (options.compress ? dat::kCompressedFlag : 0u),
      .id = id,
      .offset = write_chain(stored, options.layout),
      .size = static_cast<uint32_t>(stored.size()),
      .timestamp = options.timestamp,
      .version = options.version,
  };
  // Repeated ids are kept here; write_directory keeps only the last one listed.
  listed_.push_back(entry);
  return entry;
}

void ArchiveWriter::add_entry(const DatFileEntry& entry) { listed_.push_back(entry); }

uint32_t ArchiveWriter::write_chain(std::span<const uint8_t> bytes, ChainLayout layout) {
  const uint64_t bs = block_size_;
  const uint64_t payload = bs - dat::kBlockPointerSize;
  // Ceiling division with a floor of one block: with 256-byte blocks (252 payload), 2200 bytes
  // need 9 blocks, the last holding 184 bytes.
  const uint64_t blocks = std::max<uint64_t>(1, (bytes.size() + payload - 1) / payload);
  const uint64_t base = image_.size();
  // The slice for chain block b, shorter for the last block and empty when the input is empty.
  auto piece = [&](uint64_t b) {
    const uint64_t from = std::min<uint64_t>(b * payload, bytes.size());
    return bytes.subspan(from, std::min<uint64_t>(payload, bytes.size() - from));
  };

  switch (layout) {
    case ChainLayout::Contiguous:
      for (uint64_t b = 0; b < blocks; ++b) {
        const uint64_t next = b + 1 < blocks ? base + (b + 1) * bs : 0;
        put_block(base + b * bs, static_cast<uint32_t>(next), piece(b));
      }
      return static_cast<uint32_t>(base);

    case ChainLayout::Scattered: {
      // Chain block b sits in slot 2 (blocks - 1 - b); the odd slots between
      // are junk whose bytes, pointer included, are all kJunk.
      auto slot = [&](uint64_t b) { return base + 2 * (blocks - 1 - b) * bs; };
      // With 3 blocks, block 0 goes to base + 4 bs, block 1 to base + 2 bs and block 2 to base.
      // Block 0 is placed first, which grows the image over every slot.
      for (uint64_t b = 0; b < blocks; ++b) {
        put_block(slot(b), b + 1 < blocks ? static_cast<uint32_t>(slot(b + 1)) : 0, piece(b));
      }
      // Runs after the blocks, because placing the highest slot is what grew the image over the
      // blocks - 1 gaps being filled.
      for (uint64_t j = 0; j + 1 < blocks; ++j) {
        std::memset(image_.data() + base + (2 * j + 1) * bs, kJunk, bs);
      }
      return static_cast<uint32_t>(slot(0));
    }

    case ChainLayout::OverLong: {
      // Example: 5 blocks' worth of bytes links 2 blocks, and a third at base + 2 bs carries the
      // last 3 blocks' payload with no pointers inside; 1 or 2 blocks give a single block holding
      // everything.
      const uint64_t linked = (blocks - 1) / 2;
      for (uint64_t b = 0; b < linked; ++b) {
        put_block(base + b * bs, static_cast<uint32_t>(base + (b + 1) * bs), piece(b));
      }
      put_block(base + linked * bs, 0, bytes.subspan(linked * payload));
      return static_cast<uint32_t>(base);
    }
  }
  require(false, "unknown chain layout");
  return 0;
}

uint32_t ArchiveWriter::write_node(const RawNode& node) {
  ByteWriter w;
  for (uint32_t branch : node.branches) w.u32(branch);
  // An unset count is entries.size(), which still counts entries past the 61 that are stored.
  w.u32(node.count.value_or(static_cast<uint32_t>(node.entries.size())));
  const size_t stored = std::min<size_t>(node.entries.size(), dat::kNodeMaxEntries);
  for (size_t i = 0; i < stored; ++i) write_entry(w, node.entries[i]);
  // Pads to exactly kNodeSize (1716) bytes, so unused entry slots are zero; with 1024-byte blocks
  // one node takes two blocks.
  w.zeros(dat::kNodeSize - w.size());
  return write_chain(w.data(), directory_.layout);
}

std::vector<uint8_t> ArchiveWriter::finish() && {
  // The directory is appended before file_size is read, so its nodes fall inside the stated size.
  header_.root_offset = root_ ? *root_ : write_directory();
  header_.file_size = static_cast<uint32_t>(image_.size());
  const std::vector<uint8_t> header = header_bytes(header_);
  std::memcpy(image_.data() + dat::kHeaderOffset, header.data(), header.size());
  return std::move(image_);
}

// The listed entries in id order, the last listed of an id kept, as a
// B-tree: every node holds at most node_capacity entries, and an inner node
// with n entries has n + 1 children, child j holding the ids between its
// entries j - 1 and j. Children are written before their parent.
uint32_t ArchiveWriter::write_directory() {
  // No entries gives root 0, the empty directory, and no node is written.
  if (listed_.empty()) return 0;
  std::vector<DatFileEntry> sorted;
  sorted.reserve(listed_.size());
  std::unordered_set<uint32_t> seen;
  // Walking from the newest listing keeps the last listed entry of each id: listings 5a, 3, 5b
  // give 3 and 5b.
  for (auto it = listed_.rbegin(); it != listed_.rend(); ++it) {
    if (seen.insert(it->id).second) sorted.push_back(*it);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const DatFileEntry& a, const DatFileEntry& b) { return a.id < b.id; });
  return write_subtree(sorted);
}

uint32_t ArchiveWriter::write_subtree(std::span<const DatFileEntry> sorted) {
  const uint64_t capacity = directory_.node_capacity;
  RawNode node;
  // Fits in one leaf node, whose branches all stay 0.
  if (sorted.size() <= capacity) {
    node.entries.assign(sorted.begin(), sorted.end());
    return write_node(node);
  }
  // `lower`: the entries a full subtree one level below this node holds.
  uint64_t lower = capacity;
  while ((lower + 1) * (capacity + 1) - 1 < sorted.size()) lower = (lower + 1) * (capacity + 1) - 1;
  // As few children as can hold the rest, which is spread evenly over them:
  // 2 to capacity + 1 children, none of them empty.
  const uint64_t children = (sorted.size() + 1 + lower) / (lower + 1);
  // Example with capacity 2 and 7 entries: lower stays 2 because two levels hold 8, children = 10
  // / 3 = 3, and spread = 5 entries are split 2, 2, 1, with entries 2 and 5 as separators.
  const uint64_t spread = sorted.size() - (children - 1);
  size_t at = 0;
  for (uint64_t j = 0; j < children; ++j) {
    // The first spread % children children take one extra entry, so child sizes differ by at most
    // one.
    const size_t take = spread / children + (j < spread % children ? 1 : 0);
    node.branches[j] = write_subtree(sorted.subspan(at, take));
    at += take;
    // The entry after each child but the last becomes a separator here, so the node holds children
    // - 1 entries.
    if (j + 1 < children) node.entries.push_back(sorted[at++]);
  }
  return write_node(node);
}

void ArchiveWriter::put_block(uint64_t at, uint32_t next, std::span<const uint8_t> payload) {
  // Covers the whole payload in whole blocks, even when an OverLong payload runs past at + block
  // size.
  grow_to(round_up(at + dat::kBlockPointerSize + payload.size(), block_size_));
  std::memcpy(image_.data() + at, &next, sizeof next);  // little-endian host
  // An empty span may have a null data pointer, and memcpy with a null pointer is undefined even
  // for zero bytes.
  if (!payload.empty()) {
    std::memcpy(image_.data() + at + dat::kBlockPointerSize, payload.data(), payload.size());
  }
}

void ArchiveWriter::grow_to(uint64_t size) {
  // Offsets are u32, so the image must stay addressable by them. The image never shrinks, and
  // resize zero-fills, so block tails and gaps read as 0.
  require(size <= UINT32_MAX, "archive image would pass 4 GiB");
  if (size > image_.size()) image_.resize(size);
}

void put_u32(std::span<uint8_t> image, uint64_t offset, uint32_t value) {
  // Bounds check before the raw write; the value goes in host byte order, like block pointers.
  require(offset + 4 <= image.size(), "put_u32 beyond the image");
  std::memcpy(image.data() + offset, &value, sizeof value);
}

std::expected<void, common::IoError> write_file(const std::filesystem::path& path,
                                                std::span<const uint8_t> bytes) {
  // O_TRUNC drops earlier contents; the process umask filters the 0644 mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(common::IoError::last_os_error());
  auto written = common::write_all(fd, bytes);
  // The descriptor is closed on every path; a close failure is reported only when the write
  // succeeded, so a write error is never replaced.
  if (::close(fd) != 0 && written) return std::unexpected(common::IoError::last_os_error());
  return written;
}

dat::DatResult<dat::DatDatabase> open_image(std::span<const uint8_t> image) {
  // A memory-only file lets DatDatabase::open, which takes a path, read the image without touching
  // disk.
  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return std::unexpected(common::IoError::last_os_error());
  // This leaves fd's position at the end of the image. Opening by path below gives the database
  // its own position.
  auto written = common::write_all(fd, image);
  if (!written) {
    ::close(fd);
    return std::unexpected(written.error());
  }
  // The database opens its own descriptor; the memory file goes with it.
  auto db = dat::DatDatabase::open("/proc/self/fd/" + std::to_string(fd));
  ::close(fd);
  // Holds either the database or its open error; fd was closed in both cases.
  return db;
}

}  // namespace torvanel::writer
