/*
 * Computes the number each landblock shows. placement_counts uses a placement file's line count.
 * difference_counts pairs up the two bakes' files by landblock id: a landblock in only one bake
 * counts its lines, and one in both is compared by differences. differences parses each file with
 * keyed_lines, which sorts the lines by object key and rejects a repeated key, then walks both
 * sorted lists together. The first read or parse error stops everything and is returned through
 * TV_TRY.
 */
#include "measure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/common/file_io.hpp"

namespace torvanel::map {
namespace {

namespace fs = std::filesystem;

// One line of a placement file with its object's key; the line number is kept for error messages.
struct KeyedLine {
  ObjectKey key;
  std::string_view text;
  size_t number;  // 1-based
};

// The lines of a placement file sorted by their objects' keys; a key that
// repeats is an error.
bake::Result<std::vector<KeyedLine>> keyed_lines(std::string_view text, const fs::path& path) {
  TV_TRY(const std::vector<std::string_view> lines, split_lines(text, path));
  std::vector<KeyedLine> keyed;
  keyed.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    TV_TRY(ObjectKey key, object_key(lines[i], path, i + 1));
    keyed.push_back({key, lines[i], i + 1});
  }
  std::ranges::sort(keyed, [](const KeyedLine& a, const KeyedLine& b) {
    // Equal keys are ordered by line number, so for a repeated key the message names the later
    // line and points back to the earlier one.
    return a.key != b.key ? a.key < b.key : a.number < b.number;
  });
  for (size_t i = 1; i < keyed.size(); ++i) {
    if (keyed[i].key == keyed[i - 1].key) {
      return std::unexpected(bake::Error::msg(fmt::format(
          "{}:{}: the object of line {} again (source cell ({}, {}), object {})",
          common::path_text(path), keyed[i].number, keyed[i - 1].number, keyed[i].key.cell_x,
          keyed[i].key.cell_y, keyed[i].key.obj_idx)));
    }
  }
  return keyed;
}

bake::Result<uint64_t> line_count(const fs::path& path) {
  TV_TRY(const std::string text, read_placement_file(path));
  TV_TRY(const std::vector<std::string_view> lines, split_lines(text, path));
  return lines.size();
}

bake::Result<uint64_t> differences(const fs::path& path, const fs::path& other_path) {
  TV_TRY(const std::string text, read_placement_file(path));
  TV_TRY(const std::string other_text, read_placement_file(other_path));
  // Byte-identical files count 0 and are never parsed, so a malformed line in them is not
  // reported.
  if (text == other_text) return 0;
  TV_TRY(const std::vector<KeyedLine> a, keyed_lines(text, path));
  TV_TRY(const std::vector<KeyedLine> b, keyed_lines(other_text, other_path));
  // Walk both key orders together.
  uint64_t n = 0;
  size_t i = 0, j = 0;
  // The lists are merged like sorted runs. A key that is only on one side counts 1 and advances
  // that side. A key on both sides counts 1 only when the two lines' text differs.
  while (i < a.size() && j < b.size()) {
    if (a[i].key < b[j].key) {
      ++n, ++i;
    } else if (b[j].key < a[i].key) {
      ++n, ++j;
    } else {
      n += a[i].text != b[j].text;
      ++i, ++j;
    }
  }
  // Whatever one side still holds after the other runs out is unmatched. Example: one object
  // moved, one given another model, one removed and one added gives 2 + 1 + 1 = 4.
  return n + (a.size() - i) + (b.size() - j);
}

}  // namespace

bake::Result<LandblockValues> placement_counts(const BakeListing& bake) {
  LandblockValues counts;
  for (const auto& [lb, path] : bake.placement_files) {
    // TV_TRY stores the count straight into the map entry, or returns the error.
    TV_TRY(counts[lb], line_count(path));
  }
  return counts;
}

bake::Result<LandblockValues> difference_counts(const BakeListing& bake,
                                                const BakeListing& other) {
  LandblockValues counts;
  for (const auto& [lb, path] : bake.placement_files) {
    auto theirs = other.placement_files.find(lb);
    if (theirs == other.placement_files.end()) {
      // A landblock only in this bake counts all of its placements.
      TV_TRY(counts[lb], line_count(path));
    } else {
      TV_TRY(counts[lb], differences(path, theirs->second));
    }
  }
  // Landblocks only in the other bake are added after the first pass, so every landblock from
  // either bake gets a value.
  for (const auto& [lb, path] : other.placement_files) {
    if (bake.placement_files.contains(lb)) continue;
    TV_TRY(counts[lb], line_count(path));
  }
  return counts;
}

}  // namespace torvanel::map
