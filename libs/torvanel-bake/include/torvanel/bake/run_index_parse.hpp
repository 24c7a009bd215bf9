#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The run index read back: the inverse of RunIndex::text.

namespace torvanel::bake {

// One placement file the index lists.
struct RunIndexEntry {
  uint64_t line = 0;  // 1-based
  uint16_t landblock = 0;
  std::string sha256;  // 64 lower-case hex digits

  bool operator==(const RunIndexEntry&) const = default;
};

// One fault of an index's text.
struct RunIndexFault {
  uint64_t line = 0;  // 1-based
  std::string what;

  bool operator==(const RunIndexFault&) const = default;
};

struct ParsedRunIndex {
  // The well-formed lines, in file order, each landblock once.
  std::vector<RunIndexEntry> entries;
  // Ordered by line; empty when the text is an index as the bake writes it.
  std::vector<RunIndexFault> faults;
};

// Parses the text of a run index: lines of 64 lower-case hex digits, two
// spaces and a placement file name ("0x" and four upper-case hex digits,
// ".scenery.jsonl"), each ended by a line feed. A line that does not hold,
// a landblock listed again (its later line is not taken) and a last line
// without its line feed (it is taken when it holds otherwise) are faults.
ParsedRunIndex parse_run_index(std::string_view text);

}  // namespace torvanel::bake
