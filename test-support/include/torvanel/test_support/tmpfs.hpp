#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace torvanel::test_support {

// A tmpfs of a given size mounted on a directory for the life of the
// object: a real file system that fills up, its space counted in whole
// pages. Mounting needs the right to mount (root in the test runs); where
// it is refused, mount() says why, so that the test can skip.
class Tmpfs {
 public:
  // Creates `dir` if missing and mounts a tmpfs of `bytes` (rounded up to
  // whole pages) on it.
  static std::expected<Tmpfs, std::string> mount(std::filesystem::path dir, uint64_t bytes);

  Tmpfs(Tmpfs&& other) noexcept;
  Tmpfs& operator=(Tmpfs&&) = delete;
  // Unmounts, lazily when something still uses it.
  ~Tmpfs();

  const std::filesystem::path& path() const { return dir_; }

  // Gives the file system `bytes` (rounded up to whole pages); never less
  // than it already holds. Fails with the system error's text.
  std::expected<void, std::string> resize(uint64_t bytes) const;

  // The bytes its files take: whole pages.
  uint64_t used_bytes() const;

 private:
  explicit Tmpfs(std::filesystem::path dir) : dir_(std::move(dir)) {}

  std::filesystem::path dir_;  // empty once moved from
};

}  // namespace torvanel::test_support
