/*
 * Mounts a tmpfs limited by a "size=" option, with nosuid and nodev, on a directory that is
 * created if needed. `resize` remounts it with a new size and the same flags. `used_bytes` reads
 * the space in use from statvfs. The destructor unmounts it and falls back to a lazy detach when
 * the plain unmount fails.
 */
#include "torvanel/test_support/tmpfs.hpp"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace torvanel::test_support {
namespace {

constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV;

// For example, 1048576 bytes gives "size=1048576".
std::string size_option(uint64_t bytes) { return "size=" + std::to_string(bytes); }

}  // namespace

std::expected<Tmpfs, std::string> Tmpfs::mount(std::filesystem::path dir, uint64_t bytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("create " + dir.string() + ": " + ec.message());
  const std::string options = size_option(bytes);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", kFlags, options.c_str()) != 0) {
    return std::unexpected("mount a tmpfs on " + dir.string() + ": " + std::strerror(errno));
  }
  return Tmpfs(std::move(dir));
}

Tmpfs::Tmpfs(Tmpfs&& other) noexcept : dir_(std::exchange(other.dir_, {})) {}

Tmpfs::~Tmpfs() {
  // A moved-from object has an empty path and owns no mount.
  if (dir_.empty()) return;
  // A plain unmount fails while a file is open or a process's working directory is inside.
  // MNT_DETACH then removes the mount from the tree at once and frees it once the last user goes.
  if (::umount2(dir_.c_str(), 0) != 0) ::umount2(dir_.c_str(), MNT_DETACH);
}

std::expected<void, std::string> Tmpfs::resize(uint64_t bytes) const {
  const std::string options = size_option(bytes);
  // The flags are passed again so that remounting does not drop nosuid and nodev.
  if (::mount("tmpfs", dir_.c_str(), nullptr, MS_REMOUNT | kFlags, options.c_str()) != 0) {
    return std::unexpected("resize the tmpfs on " + dir_.string() + ": " + std::strerror(errno));
  }
  return {};
}

uint64_t Tmpfs::used_bytes() const {
  struct statvfs fs;
  // A failed statvfs reports 0 bytes used.
  if (::statvfs(dir_.c_str(), &fs) != 0) return 0;
  // Blocks in use times the fragment size: for example, 3 blocks used of 4096 bytes each gives
  // 12288.
  return uint64_t{fs.f_blocks - fs.f_bfree} * fs.f_frsize;
}

}  // namespace torvanel::test_support
