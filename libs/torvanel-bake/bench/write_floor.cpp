// The floor under a bake's writing: reads every regular file of a finished
// bake into memory, then creates the same files in an empty directory with
// the calls the bake makes (create, write, close; nothing else) and prints
// the seconds that took. With --sha256 it also takes the SHA-256 of each
// placement file's bytes before writing them, as a bake on one thread must:
// the least such a bake can take besides reading, placing and formatting.
//
//   torvanel_bake_write_floor [--sha256] BAKE_DIR EMPTY_OUT_DIR

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "torvanel/bake/sha256.hpp"
#include "torvanel/common/file_io.hpp"

namespace fs = std::filesystem;
using torvanel::common::path_text;

int main(int argc, char** argv) {
  const bool hash = argc == 4 && std::string_view(argv[1]) == "--sha256";
  if (argc != 3 + int{hash}) {
    fmt::print(stderr, "usage: {} [--sha256] BAKE_DIR EMPTY_OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path from = argv[1 + int{hash}], to = argv[2 + int{hash}];
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file()) continue;
    auto bytes = torvanel::common::read_file(entry.path());
    if (!bytes) {
      fmt::print(stderr, "read {}: {}\n", path_text(entry.path()), bytes.error().text());
      return 1;
    }
    files.emplace_back(entry.path().filename().string(), std::move(*bytes));
  }
  if (ec) {
    fmt::print(stderr, "list {}: {}\n", path_text(from), ec.message());
    return 1;
  }
  fs::create_directories(to);

  const auto start = std::chrono::steady_clock::now();
  for (const auto& [name, bytes] : files) {
    if (hash && name.ends_with(".scenery.jsonl") && !torvanel::bake::sha256_hex(bytes)) {
      fmt::print(stderr, "sha256 of {} failed\n", name);
      return 1;
    }
    auto fd = torvanel::common::open_for_output(to / name);
    if (!fd || !torvanel::common::write_all(fd->get(), bytes)) {
      fmt::print(stderr, "write {} failed\n", path_text(to / name));
      return 1;
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  fmt::print("{} files written in {:.3f} s\n", files.size(), took.count());
  return 0;
}
