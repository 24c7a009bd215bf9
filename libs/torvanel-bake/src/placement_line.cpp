#include "torvanel/bake/placement_line.hpp"

#include <charconv>
#include <string_view>

#include "torvanel/common/fixed6.hpp"

namespace torvanel::bake {
namespace {

void append_float(std::string& out, float value) {
  // Both zeros print as +0.0; every other value as it is.
  if (value == 0.0f) value = 0.0f;
  char text[common::kFixed6MaxChars];
  out.append(text, common::format_fixed6(text, value));
}

void append_decimal(std::string& out, uint32_t value) {
  char text[10];
  auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void append_hex8(std::string& out, uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

void append_placement_line(std::string& out, const brambolt::Placement& p) {
  out += R"({"obj_id":"0x)";
  append_hex8(out, p.obj_id);
  out += R"(","x":)";
  append_float(out, p.x);
  out += R"(,"y":)";
  append_float(out, p.y);
  out += R"(,"z":)";
  append_float(out, p.z);
  out += R"(,"qw":)";
  append_float(out, p.qw);
  out += R"(,"qx":)";
  append_float(out, p.qx);
  out += R"(,"qy":)";
  append_float(out, p.qy);
  out += R"(,"qz":)";
  append_float(out, p.qz);
  out += R"(,"scale":)";
  append_float(out, p.scale);
  out += R"(,"source_cell_x":)";
  append_decimal(out, p.source_cell_x);
  out += R"(,"source_cell_y":)";
  append_decimal(out, p.source_cell_y);
  out += R"(,"source_obj_idx":)";
  append_decimal(out, p.source_obj_idx);
  out += "}\n";
}

}  // namespace torvanel::bake
