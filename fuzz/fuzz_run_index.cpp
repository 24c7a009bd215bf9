// Run indexes from arbitrary bytes: the parser must end in entries and
// faults, never crash; faults come in line order, each with its text;
// entries in line order, each landblock once; and a text without faults is,
// byte for byte, the index the bake writes for the entries read from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "torvanel/bake/run_index.hpp"
#include "torvanel/bake/run_index_parse.hpp"

using torvanel::bake::RunIndexEntry;
using torvanel::bake::RunIndexFault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const torvanel::bake::ParsedRunIndex parsed = torvanel::bake::parse_run_index(text);
  for (const RunIndexFault& fault : parsed.faults) {
    if (fault.what.empty() || fault.line == 0) __builtin_trap();
  }
  if (!std::ranges::is_sorted(parsed.faults, {}, &RunIndexFault::line)) __builtin_trap();
  if (!std::ranges::is_sorted(parsed.entries, {}, &RunIndexEntry::line)) __builtin_trap();
  std::set<uint16_t> landblocks;
  torvanel::bake::RunIndex again;
  for (const RunIndexEntry& entry : parsed.entries) {
    if (entry.line == 0 || entry.sha256.size() != 64) __builtin_trap();
    if (!landblocks.insert(entry.landblock).second) __builtin_trap();
    again.add(entry.landblock, entry.sha256);
  }
  if (parsed.faults.empty() && again.text() != text) __builtin_trap();
  return 0;
}
