#include "torvanel/bake/landblock_files.hpp"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::bake {
namespace {

namespace fs = std::filesystem;
using common::UniqueFd;

// Collects small writes into one 8192-byte buffer and hands it to the file
// when full. Whatever is still buffered when the object goes is dropped:
// callers flush() first.
class BufferedFile {
 public:
  explicit BufferedFile(UniqueFd fd) : fd_(std::move(fd)) {}

  Result<void> write(std::string_view bytes) {
    if (used_ + bytes.size() > buffer_.size()) {
      TV_CHECK(flush());
      if (bytes.size() >= buffer_.size()) return write_through(bytes);
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return {};
  }

  Result<void> flush() {
    std::string_view pending(buffer_.data(), used_);
    used_ = 0;
    return write_through(pending);
  }

 private:
  Result<void> write_through(std::string_view bytes) {
    TV_CHECK(common::write_all(fd_.get(), bytes));
    return {};
  }

  UniqueFd fd_;
  std::array<char, 8192> buffer_;
  size_t used_ = 0;
};

Result<UniqueFd> create_file(const fs::path& path) {
  TV_TRY_CONTEXT(UniqueFd fd, common::open_for_output(path),
                 fmt::format("create {}", common::path_text(path)));
  return fd;
}

std::string file_name(uint16_t lb, std::string_view suffix) {
  return fmt::format("0x{:04X}{}", lb, suffix);
}

}  // namespace

Result<fs::path> write_landblock(const fs::path& out, uint16_t lb,
                                 std::span<const brambolt::Placement> placements) {
  fs::path path = out / file_name(lb, kPlacementSuffix);
  {
    TV_TRY(UniqueFd fd, create_file(path));
    BufferedFile file(std::move(fd));
    std::string line;  // reused: one allocation for the whole file
    for (const brambolt::Placement& placement : placements) {
      line.clear();
      append_placement_line(line, placement);
      TV_CHECK(file.write(line));
    }
    TV_CHECK(file.flush());
  }  // closed before it is read back

  TV_TRY_CONTEXT(std::string hash, sha256_file(path),
                 fmt::format("sha256 {}", common::path_text(path)));
  hash.push_back('\n');
  TV_TRY(UniqueFd fd, create_file(out / file_name(lb, kSidecarSuffix)));
  TV_CHECK(common::write_all(fd.get(), hash));
  return path;
}

}  // namespace torvanel::bake
