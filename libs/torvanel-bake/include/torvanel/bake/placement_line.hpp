#pragma once

#include <span>
#include <string>

#include "torvanel/brambolt/bake.hpp"

namespace torvanel::bake {

// Appends one placement's JSON line, "\n" included, keys in this order and
// no blanks:
//   {"obj_id":"0x0200ABCD","x":12.500000,"y":100.000000,"z":55.250000,
//    "qw":0.923880,"qx":0.000000,"qy":0.000000,"qz":0.382683,"scale":1.000000,
//    "source_cell_x":3,"source_cell_y":7,"source_obj_idx":0}
// Every float is its exact binary value in fixed notation, correctly rounded
// to six decimals (ties to even); a zero of either sign prints 0.000000.
void append_placement_line(std::string& out, const brambolt::Placement& placement);

// The lines of all the placements, in order, with the room for them taken
// at once.
void append_placement_lines(std::string& out, std::span<const brambolt::Placement> placements);

}  // namespace torvanel::bake
