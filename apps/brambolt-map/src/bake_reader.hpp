#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/bake/error.hpp"
#include "torvanel/brambolt/bake_mode.hpp"

// Reading a bake's output directory, as far as the map needs it: the
// manifest's Region and mode, which placement files there are, and their
// lines. Every failure names the file, and the line where there is one
// ("{path}:{line}: {what}").

namespace torvanel::map {

// A bake directory: its manifest's Region and mode and its placement files.
struct BakeListing {
  uint32_t region_did = 0;
  brambolt::BakeMode mode = brambolt::BakeMode::AceCompat;
  std::map<uint16_t, std::filesystem::path> placement_files;  // by landblock id
};

// Reads the manifest (its "region-did" and "bake-mode" lines) and lists the
// files named as a landblock's placement file ("0x" and four upper-case hex
// digits, ".scenery.jsonl"); other files are not the bake's and are left
// alone. Fails when the directory cannot be listed or the manifest cannot
// be read, lacks one of the two lines or holds a value that does not parse.
bake::Result<BakeListing> read_bake(const std::filesystem::path& dir);

// The whole file; fails with "read {path}" and the cause.
bake::Result<std::string> read_placement_file(const std::filesystem::path& path);

// The lines of a placement file's text, without their line feeds. Fails
// for a blank line and for a last line without its line feed.
bake::Result<std::vector<std::string_view>> split_lines(std::string_view text,
                                                        const std::filesystem::path& path);

// What identifies an object within its landblock's file.
struct ObjectKey {
  uint32_t cell_x = 0, cell_y = 0, obj_idx = 0;

  auto operator<=>(const ObjectKey&) const = default;
};

// The key of the object on line `line_number` (1-based) of `path`: its
// "source_cell_x", "source_cell_y" and "source_obj_idx" values. Fails when
// one is missing or is not a decimal that fits 32 bits.
bake::Result<ObjectKey> object_key(std::string_view line, const std::filesystem::path& path,
                                   size_t line_number);

}  // namespace torvanel::map
