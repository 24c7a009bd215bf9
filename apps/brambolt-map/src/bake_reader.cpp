/*
 * Reads a bake's output directory for the map: the manifest's Region and mode, and which files
 * there are placement files, keyed by landblock. read_bake scans the manifest line by line, then
 * lists the directory through list_placement_files, which keeps only names that
 * placement_file_landblock accepts. A caller then reads each file with read_placement_file, splits
 * its text with split_lines and takes each line's key with object_key. The lines returned by
 * split_lines are views into that text, so the text must outlive them. Every failure is prefixed
 * with the file and, through at_line, the 1-based line.
 */
#include "bake_reader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <system_error>

#include "torvanel/bake/landblock_files.hpp"
#include "torvanel/bake/landblock_spec.hpp"
#include "torvanel/bake/manifest.hpp"
#include "torvanel/common/file_io.hpp"

namespace torvanel::map {
namespace {

namespace fs = std::filesystem;

// Gives "{path}:{line}", which prefixes every error that has a line.
std::string at_line(const fs::path& path, size_t line) {
  return fmt::format("{}:{}", common::path_text(path), line);
}

// Lower-case hex digits are rejected, so "0xa9b4.scenery.jsonl" is not taken as a placement file.
bool is_upper_hex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

// The landblock whose placement file has this name, if it is one.
std::optional<uint16_t> placement_file_landblock(std::string_view name) {
  // The length check demands exactly four digits between "0x" and the suffix, so
  // "0xA9B4.scenery.jsonl" gives 0xA9B4 while "0xA9B40.scenery.jsonl" is skipped.
  if (name.size() != 6 + bake::kPlacementSuffix.size() || !name.starts_with("0x") ||
      !name.ends_with(bake::kPlacementSuffix)) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(2, 4);
  for (char ch : digits) {
    if (!is_upper_hex(ch)) return std::nullopt;
  }
  uint16_t lb = 0;
  // The result is not checked because the loop above has already proved four upper-case hex
  // digits, and at most 0xFFFF always fits a uint16_t.
  std::from_chars(digits.data(), digits.data() + digits.size(), lb, 16);
  return lb;
}

bake::Result<std::map<uint16_t, fs::path>> list_placement_files(const fs::path& dir) {
  std::map<uint16_t, fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  // The error_code forms of the constructor and increment() end the loop at the first failure
  // instead of throwing, and that failure is reported below.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (auto lb = placement_file_landblock(it->path().filename().string())) {
      files.emplace(*lb, it->path());
    }
  }
  if (ec) {
    return std::unexpected(bake::Error(ec).context(fmt::format("list {}", common::path_text(dir))));
  }
  return files;
}

}  // namespace

bake::Result<BakeListing> read_bake(const fs::path& dir) {
  const fs::path manifest = dir / bake::kManifestName;
  TV_TRY_CONTEXT(const std::string text, common::read_file(manifest),
                 fmt::format("read {}", common::path_text(manifest)));
  BakeListing bake;
  bool have_region = false, have_mode = false;
  size_t number = 0;
  // A last line without a line feed is still read. Lines without a tab are skipped but still
  // counted, so an error names the line's true number. A key that comes twice takes its later
  // value.
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(begin, end - begin);
    begin = end + 1;
    ++number;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, tab), value = line.substr(tab + 1);
    if (key == "region-did") {
      TV_TRY_CONTEXT(bake.region_did, bake::parse_hex_u32(value),
                     at_line(manifest, number) + ": region-did");
      have_region = true;
    } else if (key == "bake-mode") {
      auto mode = brambolt::parse_bake_mode(value);
      if (!mode) {
        return std::unexpected(
            bake::Error::msg(mode.error()).context(at_line(manifest, number) + ": bake-mode"));
      }
      bake.mode = *mode;
      have_mode = true;
    }
  }
  // When both lines are missing, only region-did is named.
  if (!have_region || !have_mode) {
    return std::unexpected(bake::Error::msg(fmt::format(
        "{}: no {} line", common::path_text(manifest), have_region ? "bake-mode" : "region-did")));
  }
  // The directory is listed only after the manifest has been read and checked, so a bad manifest
  // fails first.
  TV_TRY(bake.placement_files, list_placement_files(dir));
  return bake;
}

bake::Result<std::string> read_placement_file(const fs::path& path) {
  TV_TRY_CONTEXT(std::string text, common::read_file(path),
                 fmt::format("read {}", common::path_text(path)));
  return text;
}

bake::Result<std::vector<std::string_view>> split_lines(std::string_view text,
                                                        const fs::path& path) {
  std::vector<std::string_view> lines;
  // Every earlier line has been accepted, so lines.size() + 1 is the 1-based number of the line in
  // hand. An empty text gives no lines and no error.
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) {
      return std::unexpected(bake::Error::msg(
          fmt::format("{}: the last line has no line feed", at_line(path, lines.size() + 1))));
    }
    if (end == begin) {
      return std::unexpected(
          bake::Error::msg(fmt::format("{}: blank line", at_line(path, lines.size() + 1))));
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

bake::Result<ObjectKey> object_key(std::string_view line, const fs::path& path,
                                   size_t line_number) {
  ObjectKey key;
  // Each key name is paired with the field of key that it fills, and all three must parse.
  const std::pair<std::string_view, uint32_t*> fields[] = {
      {"source_cell_x", &key.cell_x},
      {"source_cell_y", &key.cell_y},
      {"source_obj_idx", &key.obj_idx},
  };
  for (const auto& [name, value] : fields) {
    const std::string quoted = fmt::format("\"{}\":", name);
    const size_t at = line.find(quoted);
    // first points just past `"name":`, at the value. A missing key gives nullptr, which the check
    // below turns into an error.
    const char* first = at == std::string_view::npos ? nullptr : line.data() + at + quoted.size();
    const char* last = line.data() + line.size();
    // from_chars reads an unsigned decimal, so a '-' fails, and a value above 32 bits fails with
    // result_out_of_range.
    const auto [end, ec] = first ? std::from_chars(first, last, *value)
                                 : std::from_chars_result{nullptr, std::errc::invalid_argument};
    // The number must end the line or be followed by ',' or '}': `"source_obj_idx":12}` gives 12,
    // and `"source_obj_idx":12.5,` fails at the '.'.
    if (first == nullptr || ec != std::errc() || (end != last && *end != ',' && *end != '}')) {
      return std::unexpected(bake::Error::msg(fmt::format(
          "{}: no {} that fits 32 bits", at_line(path, line_number), name)));
    }
  }
  return key;
}

}  // namespace torvanel::map
