#include "torvanel/bake/preflight.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "torvanel/bake/archive_set.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/common/file_io.hpp"
#include "torvanel/common/utf8.hpp"

namespace torvanel::bake {
namespace {

namespace fs = std::filesystem;
using common::IoError;
using common::path_text;

Error refusal(std::string_view what) {
  return Error::msg(
      fmt::format("--dat-dir contains {} — bake refuses to run against custom DATs", what));
}

// The direct entries of a directory in the order the system returns them,
// without "." and "..".
class DirListing {
 public:
  static std::expected<DirListing, IoError> open(const fs::path& dir) {
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return std::unexpected(IoError::last_os_error());
    return DirListing(handle);
  }

  // The next entry's name as stored (any bytes), or nothing at the end.
  std::expected<std::optional<std::string>, IoError> next() {
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir_.get());
      if (entry == nullptr) {
        if (errno != 0) return std::unexpected(IoError::last_os_error());
        return std::nullopt;
      }
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") return std::string(name);
    }
  }

 private:
  struct Closer {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  explicit DirListing(DIR* dir) : dir_(dir) {}

  std::unique_ptr<DIR, Closer> dir_;
};

std::string file_type_text(mode_t mode) {
  return fmt::format("FileType {{ is_file: {}, is_dir: {}, is_symlink: {}, .. }}", S_ISREG(mode),
                     S_ISDIR(mode), S_ISLNK(mode));
}

// The archive file must exist and be a regular file, symbolic links followed.
Result<void> check_archive_file(const fs::path& path, const Archive& archive) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    Error cause(IoError::last_os_error());
    return std::unexpected(
        std::move(cause).context(fmt::format("stat {} at `{}`", archive.file, path_text(path))));
  }
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(
        Error::msg(fmt::format("--dat-dir: `{}` is not a regular file (got file_type={})",
                               path_text(path), file_type_text(st.st_mode))));
  }
  return {};
}

// custom_textures/ may exist, but only empty. Anything its listing yields,
// an entry or an error, counts as content.
Result<void> check_custom_textures(const fs::path& path) {
  TV_TRY(DirListing listing, DirListing::open(path));
  auto first = listing.next();
  if (!first || *first) return std::unexpected(refusal("non-empty `custom_textures/`"));
  return {};
}

// The first entry of the directory that shows signs of modding decides the
// refusal.
Result<void> check_entries(const fs::path& dat_dir) {
  TV_TRY_CONTEXT(DirListing listing, DirListing::open(dat_dir),
                 fmt::format("read --dat-dir `{}`", path_text(dat_dir)));
  for (;;) {
    TV_TRY(std::optional<std::string> raw, listing.next());
    if (!raw) return {};
    const std::string name = common::utf8_lossy(*raw);
    if (name == "custom_textures") {
      TV_CHECK(check_custom_textures(dat_dir / *raw));
    } else if (name.starts_with("iter-")) {
      return std::unexpected(refusal(fmt::format("modder-iteration marker `{}`", name)));
    } else if (name.ends_with(".wbproj")) {
      return std::unexpected(refusal(fmt::format("WorldBuilder project file `{}`", name)));
    }
  }
}

// Refuses an archive holding any modder-allocated id, naming the smallest.
Result<void> check_record_ids(const dat::DatDatabase& db, const Archive& archive) {
  std::optional<uint32_t> smallest;
  for (const auto& [id, entry] : db.entries()) {
    if (is_modder_allocated(id) && (!smallest || id < *smallest)) smallest = id;
  }
  if (smallest) {
    return std::unexpected(
        refusal(fmt::format("modder-allocated record 0x{:08X} in {}", *smallest, archive.label)));
  }
  return {};
}

// The SHA-256 of each of three files, in order. With kConcurrent each file
// is hashed on a thread of its own (as many as the system gives) from the
// moment this is made, while the caller goes on; with kInTurn, and for any
// file no thread took, on the caller's thread when taken. Unless taken, the
// hashes are dropped: each thread stops before its next read and is joined.
class ArchiveHashes {
 public:
  ArchiveHashes(const std::array<fs::path, 3>& paths, ArchiveHashing hashing) : paths_(paths) {
    if (hashing != ArchiveHashing::kConcurrent) return;
    for (size_t i = 0; i < paths_.size(); ++i) {
      try {
        threads_.emplace_back(
            [this, i](std::stop_token stop) { hashes_[i] = sha256_file(paths_[i], stop); });
      } catch (const std::system_error&) {
        break;  // the rest are hashed when taken
      }
    }
  }
  ArchiveHashes(const ArchiveHashes&) = delete;
  ArchiveHashes& operator=(const ArchiveHashes&) = delete;

  std::array<Result<std::string>, 3> take() && {
    const size_t started = threads_.size();
    for (std::jthread& thread : threads_) thread.join();
    threads_.clear();
    for (size_t i = started; i < paths_.size(); ++i) hashes_[i] = sha256_file(paths_[i]);
    return std::move(hashes_);
  }

 private:
  std::array<fs::path, 3> paths_;
  std::array<Result<std::string>, 3> hashes_;
  std::vector<std::jthread> threads_;  // last: stopped and joined before what they write goes
};

}  // namespace

Result<DatDirCheck> check_dat_dir(const fs::path& dat_dir, ArchiveHashing hashing) {
  struct stat st;
  if (::stat(dat_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::unexpected(
        Error::msg(fmt::format("--dat-dir `{}` is not a directory", path_text(dat_dir))));
  }
  const fs::path portal_path = dat_dir / kPortal.file;
  const fs::path cell_path = dat_dir / kCell.file;
  const fs::path local_path = dat_dir / kLocal.file;
  TV_CHECK(check_archive_file(portal_path, kPortal));
  TV_CHECK(check_archive_file(cell_path, kCell));
  TV_CHECK(check_archive_file(local_path, kLocal));
  TV_CHECK(check_entries(dat_dir));

  // The archives open and are checked while they are hashed: the hashes are
  // the longest step, and a refusal found meanwhile still comes first.
  ArchiveHashes hashing_archives({portal_path, cell_path, local_path}, hashing);
  TV_TRY(dat::DatDatabase portal, open_archive(portal_path));
  TV_TRY(dat::DatDatabase cell, open_archive(cell_path));
  {
    // The local archive is only checked; nothing in the run reads it.
    TV_TRY(dat::DatDatabase local, open_archive(local_path));
    TV_CHECK(check_record_ids(portal, kPortal));
    TV_CHECK(check_record_ids(cell, kCell));
    TV_CHECK(check_record_ids(local, kLocal));
  }

  std::array<Result<std::string>, 3> hashes = std::move(hashing_archives).take();
  TV_TRY(std::string portal_hash, std::move(hashes[0]));
  TV_TRY(std::string cell_hash, std::move(hashes[1]));
  TV_TRY(std::string local_hash, std::move(hashes[2]));
  spdlog::info("pre-flight ok: portal_hash={} cell_hash={} local_hash={}",
               std::string_view(portal_hash).substr(0, 16),
               std::string_view(cell_hash).substr(0, 16),
               std::string_view(local_hash).substr(0, 16));
  return DatDirCheck{std::move(portal), std::move(cell), std::move(portal_hash),
                     std::move(cell_hash), std::move(local_hash)};
}

}  // namespace torvanel::bake
