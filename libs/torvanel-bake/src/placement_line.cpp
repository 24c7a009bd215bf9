#include "torvanel/bake/placement_line.hpp"

#include "torvanel/bake/number_text.hpp"

namespace torvanel::bake {

void append_placement_line(std::string& out, const brambolt::Placement& p) {
  out += R"({"obj_id":"0x)";
  append_hex8(out, p.obj_id);
  out += R"(","x":)";
  append_fixed6(out, p.x);
  out += R"(,"y":)";
  append_fixed6(out, p.y);
  out += R"(,"z":)";
  append_fixed6(out, p.z);
  out += R"(,"qw":)";
  append_fixed6(out, p.qw);
  out += R"(,"qx":)";
  append_fixed6(out, p.qx);
  out += R"(,"qy":)";
  append_fixed6(out, p.qy);
  out += R"(,"qz":)";
  append_fixed6(out, p.qz);
  out += R"(,"scale":)";
  append_fixed6(out, p.scale);
  out += R"(,"source_cell_x":)";
  append_decimal(out, p.source_cell_x);
  out += R"(,"source_cell_y":)";
  append_decimal(out, p.source_cell_y);
  out += R"(,"source_obj_idx":)";
  append_decimal(out, p.source_obj_idx);
  out += "}\n";
}

}  // namespace torvanel::bake
