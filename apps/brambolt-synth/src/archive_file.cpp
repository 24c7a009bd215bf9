#include "archive_file.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "rng.hpp"
#include "torvanel/bake/archive_set.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::synth {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kFileSizeOffset = 0x148;  // DatHeader::file_size
constexpr uint64_t kFillerChainBytes = 64 * 1024;
constexpr uint64_t kWriteChunkBytes = 4 * 1024 * 1024;

// A broken invariant of the generator itself, not a run-time failure.
void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "brambolt-synth: %s\n", what);
    std::abort();
  }
}

// The bytes of the directory and header that ArchiveWriter lays after the
// chains for `entries` distinct ids. Its shape depends on the number of
// entries alone, not on their ids or offsets.
uint64_t directory_bytes(uint32_t block_size, uint64_t entries) {
  writer::ArchiveWriter w(block_size);
  const uint64_t start = w.end_offset();
  for (uint64_t i = 0; i < entries; ++i) w.add_entry({.id = static_cast<uint32_t>(i)});
  return std::move(w).finish().size() - start;
}

// The file an archive is streamed into.
class OutFile {
 public:
  // Creates the file or truncates the existing one; a symbolic link under
  // its name is refused.
  static bake::Result<OutFile> create(const fs::path& path) {
    TV_TRY_CONTEXT(common::UniqueFd fd, common::open_for_output(path, 0644),
                   fmt::format("create {}", path.string()));
    return OutFile(path, std::move(fd));
  }

  bake::Result<void> write(std::span<const uint8_t> bytes) {
    TV_CHECK_CONTEXT(common::write_all(fd_.get(), bytes), fmt::format("write {}", path_.string()));
    return {};
  }

  // Closes the file; a failure here may mean that written data was lost.
  bake::Result<void> close() {
    TV_CHECK_CONTEXT(fd_.close(), fmt::format("write {}", path_.string()));
    return {};
  }

 private:
  OutFile(fs::path path, common::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  fs::path path_;
  common::UniqueFd fd_;
};

// Streams `count` filler chains of `blocks` blocks each, the first at
// `offset`. A chunk of whole chains is filled with the pattern once; per
// chunk only the blocks' next pointers are rewritten.
bake::Result<void> write_filler(OutFile& out, uint64_t offset, uint64_t count,
                                uint32_t block_size, uint64_t blocks, uint64_t pattern_seed,
                                Progress& progress) {
  const uint64_t chain = blocks * block_size;
  const uint64_t per_chunk = std::max<uint64_t>(1, kWriteChunkBytes / chain);
  std::vector<uint8_t> chunk(std::min(per_chunk, count) * chain);
  Rng rng(pattern_seed, 0xF111);
  for (size_t i = 0; i + 8 <= chunk.size(); i += 8) {
    const uint64_t word = rng.next();
    std::memcpy(chunk.data() + i, &word, 8);
  }
  for (uint64_t first = 0; first < count; first += per_chunk) {
    const uint64_t n = std::min(per_chunk, count - first);
    for (uint64_t j = 0; j < n; ++j) {
      const uint64_t chain_at = offset + (first + j) * chain;
      for (uint64_t b = 0; b < blocks; ++b) {
        const auto next = static_cast<uint32_t>(b + 1 < blocks ? chain_at + (b + 1) * block_size : 0);
        std::memcpy(chunk.data() + j * chain + b * block_size, &next, 4);  // little-endian host
      }
    }
    TV_CHECK(out.write({chunk.data(), n * chain}));
    progress.advance(n * chain);
  }
  return {};
}

}  // namespace

ArchiveFile::ArchiveFile(uint32_t block_size, uint32_t dataset) : writer_(block_size) {
  auto& h = writer_.header();
  h.dataset = dataset;
  h.engine_version = 1;
  h.game_version = 1;
  const char version[] = "synthetic";
  std::memcpy(h.version_string.data(), version, sizeof version - 1);
}

void ArchiveFile::add(uint32_t id, std::span<const uint8_t> bytes,
                      const writer::RecordOptions& options) {
  require(!bake::is_modder_allocated(id), "record id in the modder-allocated range");
  writer_.add(id, bytes, options);
  ids_.push_back(id);
}

bake::Result<ArchiveSummary> ArchiveFile::write(const fs::path& path, const Filler& filler,
                                                Progress& progress) && {
  const uint32_t bs = writer_.block_size();
  const uint64_t blocks = std::max<uint64_t>(1, kFillerChainBytes / bs);
  const uint64_t chain = blocks * bs;
  const uint64_t content_end = writer_.end_offset();
  const uint64_t count = filler.min_file_size > content_end
                             ? (filler.min_file_size - content_end + chain - 1) / chain
                             : 0;

  std::vector<uint32_t> all = ids_;
  for (uint64_t k = 0; k < count; ++k) {
    all.push_back(filler.id(k));
    require(!bake::is_modder_allocated(all.back()), "filler id in the modder-allocated range");
  }
  std::sort(all.begin(), all.end());
  require(std::adjacent_find(all.begin(), all.end()) == all.end(), "record id used twice");

  // The filler chains go right behind the directory, whose size is known
  // before it is written.
  const uint64_t filler_at = content_end + directory_bytes(bs, all.size());
  const uint64_t total = filler_at + count * chain;
  if (total > std::numeric_limits<uint32_t>::max()) {
    return std::unexpected(bake::Error::msg(
        fmt::format("{} would pass 4 GiB, the limit of an archive's offsets", path.string())));
  }
  for (uint64_t k = 0; k < count; ++k) {
    writer_.add_entry({.id = filler.id(k),
                       .offset = static_cast<uint32_t>(filler_at + k * chain),
                       .size = static_cast<uint32_t>(blocks * (bs - 4))});
  }
  std::vector<uint8_t> image = std::move(writer_).finish();
  require(image.size() == filler_at, "directory size differs from its estimate");
  writer::put_u32(image, kFileSizeOffset, static_cast<uint32_t>(total));

  // Written under a temporary name, renamed when complete; a failed write
  // leaves nothing behind.
  fs::path partial = path;
  partial += ".partial";
  progress.start(path.filename().string(), total, Progress::Unit::Bytes);
  bool created = false;
  auto written = [&]() -> bake::Result<void> {
    TV_TRY(OutFile out, OutFile::create(partial));
    created = true;
    TV_CHECK(out.write(image));
    progress.advance(image.size());
    TV_CHECK(write_filler(out, filler_at, count, bs, blocks, filler.pattern_seed, progress));
    return out.close();
  }();
  progress.finish();
  std::error_code ec;
  if (written) {
    fs::rename(partial, path, ec);
    if (ec) {
      written = std::unexpected(bake::Error(ec).context(
          fmt::format("rename {} to {}", partial.string(), path.string())));
    }
  }
  if (!written) {
    if (created) fs::remove(partial, ec);
    return std::unexpected(written.error());
  }
  return ArchiveSummary{path, total, all.size(), count};
}

}  // namespace torvanel::synth
