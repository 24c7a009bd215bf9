#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/bake/error.hpp"

// The run index: every placement file one run wrote, with its SHA-256, in
// the format `sha256sum -c` reads.

namespace torvanel::bake {

// The run index's file name inside the output directory.
inline constexpr std::string_view kRunIndexName = "bake-files.sha256";

// The placement files of one run, collected as the writer writes them.
// Holds a landblock id and 64 hex digits per landblock, so that a whole
// world's run stays small.
class RunIndex {
 public:
  // Records that landblock `lb`'s placement file was written with the
  // SHA-256 `sha256` (64 lower-case hex digits). A landblock recorded
  // before keeps its first place: the run wrote the same bytes again.
  void add(uint16_t lb, std::string_view sha256);

  // The landblocks recorded, each once.
  size_t size() const { return entries_.size(); }

  // One line per landblock, in the order first recorded:
  // "{sha256}  0x{lb:04X}.scenery.jsonl\n". Empty when nothing was recorded.
  std::string text() const;

 private:
  struct Entry {
    uint16_t lb;
    std::array<char, 64> sha256;
  };
  std::vector<Entry> entries_;
  std::bitset<65536> recorded_;
};

// Creates or truncates out/bake-files.sha256 and writes `text` to it. Fails
// with "write {path}" and the system error.
Result<void> write_run_index(const std::filesystem::path& out, std::string_view text);

// Removes out/bake-files.sha256 when it is a regular file; anything else
// under that name is left alone and not followed. Fails with "remove
// {path}" and the system error.
Result<void> remove_run_index(const std::filesystem::path& out);

}  // namespace torvanel::bake
