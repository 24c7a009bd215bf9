/*
 * Parses a run index into entries tagged with their 1-based line numbers, plus a list of faults,
 * expecting one `digest  placement-file-name` line per landblock. parse_line checks each line on
 * its own. parse_run_index adds the checks that need the whole text: duplicate landblocks and a
 * missing final line feed.
 */
#include "torvanel/bake/run_index_parse.hpp"

#include <fmt/format.h>

#include <expected>
#include <map>
#include <optional>

#include "torvanel/bake/landblock_file_name.hpp"
#include "torvanel/bake/text_shape.hpp"

namespace torvanel::bake {
namespace {

constexpr size_t kDigits = 64;
constexpr std::string_view kSeparator = "  ";

// The entry one line stands for, or what is wrong with it.
std::expected<RunIndexEntry, std::string> parse_line(std::string_view line) {
  if (line.empty()) return std::unexpected("empty line");
  const std::string_view digits = line.substr(0, kDigits);
  if (digits.size() != kDigits || !is_lower_hex(digits)) {
    return std::unexpected(fmt::format(
        "expected a SHA-256 of 64 lower-case hex digits, found {}", shown(line)));
  }
  const std::string_view rest = line.substr(kDigits);
  if (!rest.starts_with(kSeparator)) {
    return std::unexpected(
        fmt::format("expected two spaces after the SHA-256, found {}", shown(rest)));
  }
  const std::string_view name = rest.substr(kSeparator.size());
  const std::optional<LandblockFileName> file = parse_landblock_file_name(name);
  if (!file || file->kind != LandblockFileKind::Placements) {
    return std::unexpected(fmt::format("expected a placement file name, found {}", shown(name)));
  }
  // The line number is left at 0 here and set by parse_run_index once the line is accepted.
  return RunIndexEntry{0, file->landblock, std::string(digits)};
}

}  // namespace

ParsedRunIndex parse_run_index(std::string_view text) {
  ParsedRunIndex parsed;
  std::map<uint16_t, uint64_t> first_line;  // landblock -> the line that listed it
  uint64_t number = 0;
  // "\n\n" gives two empty lines, each a fault; a final line feed does not start another line.
  while (!text.empty()) {
    ++number;
    const size_t newline = text.find('\n');
    const bool terminated = newline != std::string_view::npos;
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(terminated ? newline + 1 : text.size());

    std::optional<std::string> fault;
    if (auto entry = parse_line(line); !entry) {
      fault = std::move(entry).error();
    } else if (auto [it, fresh] = first_line.emplace(entry->landblock, number); !fresh) {
      fault = fmt::format("{} listed again, first on line {}",
                          landblock_file_name(entry->landblock, LandblockFileKind::Placements),
                          it->second);
    } else {
      entry->line = number;
      parsed.entries.push_back(std::move(*entry));
    }
    // Only the last line can be unterminated. Its fault is joined to any other fault on that line,
    // so each line gives at most one fault, yet it can still yield an entry.
    if (!terminated) {
      fault = fault ? *fault + "; the line does not end with a line feed"
                    : "line does not end with a line feed";
    }
    if (fault) parsed.faults.push_back({number, std::move(*fault)});
  }
  return parsed;
}

}  // namespace torvanel::bake
