// Placement lines from arbitrary bytes: the parser must end in a placement
// or a fault, never crash; a placement it reads must print, with the bake's
// own formatter, as a line that reads back to the very same values, and
// that line must be the input itself exactly when every value text of the
// input is the printed one.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/placement_parse.hpp"

namespace {

using torvanel::brambolt::Placement;

bool same_bits(const Placement& a, const Placement& b) {
  auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  return a.obj_id == b.obj_id && bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) &&
         bits(a.z) == bits(b.z) && bits(a.qw) == bits(b.qw) && bits(a.qx) == bits(b.qx) &&
         bits(a.qy) == bits(b.qy) && bits(a.qz) == bits(b.qz) &&
         bits(a.scale) == bits(b.scale) && a.source_cell_x == b.source_cell_x &&
         a.source_cell_y == b.source_cell_y && a.source_obj_idx == b.source_obj_idx;
}

std::string printed(const Placement& p) {
  std::string line;
  torvanel::bake::append_placement_line(line, p);
  line.pop_back();  // the line feed
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  auto parsed = torvanel::bake::parse_placement_line(line);
  if (!parsed) {
    if (parsed.error().empty()) __builtin_trap();
    return 0;
  }
  const std::string canonical = printed(parsed->placement);
  auto again = torvanel::bake::parse_placement_line(canonical);
  if (!again || !same_bits(again->placement, parsed->placement)) __builtin_trap();
  if (printed(again->placement) != canonical) __builtin_trap();
  if ((parsed->values == again->values) != (line == canonical)) __builtin_trap();
  return 0;
}
