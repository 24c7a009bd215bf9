#include "torvanel/bake/placement_line.hpp"

#include <cstring>
#include <string_view>

#include "torvanel/bake/number_text.hpp"

namespace torvanel::bake {
namespace {

constexpr std::string_view kObjId = R"({"obj_id":"0x)";
constexpr std::string_view kX = R"(","x":)";
constexpr std::string_view kY = R"(,"y":)";
constexpr std::string_view kZ = R"(,"z":)";
constexpr std::string_view kQw = R"(,"qw":)";
constexpr std::string_view kQx = R"(,"qx":)";
constexpr std::string_view kQy = R"(,"qy":)";
constexpr std::string_view kQz = R"(,"qz":)";
constexpr std::string_view kScale = R"(,"scale":)";
constexpr std::string_view kCellX = R"(,"source_cell_x":)";
constexpr std::string_view kCellY = R"(,"source_cell_y":)";
constexpr std::string_view kObjIdx = R"(,"source_obj_idx":)";
constexpr std::string_view kEnd = "}\n";

// The longest line: its fixed text, eight hex digits, eight floats and
// three decimals.
constexpr size_t kMaxLineChars =
    kObjId.size() + kX.size() + kY.size() + kZ.size() + kQw.size() + kQx.size() + kQy.size() +
    kQz.size() + kScale.size() + kCellX.size() + kCellY.size() + kObjIdx.size() + kEnd.size() +
    kHex8Chars + 8 * kFixed6TextMaxChars + 3 * kDecimalMaxChars;

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* write_placement_line(char* out, const brambolt::Placement& p) {
  out = write_hex8(put(out, kObjId), p.obj_id);
  out = write_fixed6(put(out, kX), p.x);
  out = write_fixed6(put(out, kY), p.y);
  out = write_fixed6(put(out, kZ), p.z);
  out = write_fixed6(put(out, kQw), p.qw);
  out = write_fixed6(put(out, kQx), p.qx);
  out = write_fixed6(put(out, kQy), p.qy);
  out = write_fixed6(put(out, kQz), p.qz);
  out = write_fixed6(put(out, kScale), p.scale);
  out = write_decimal(put(out, kCellX), p.source_cell_x);
  out = write_decimal(put(out, kCellY), p.source_cell_y);
  out = write_decimal(put(out, kObjIdx), p.source_obj_idx);
  return put(out, kEnd);
}

}  // namespace

void append_placement_line(std::string& out, const brambolt::Placement& placement) {
  const size_t old_size = out.size();
  // Room for the longest line; what the line does not use is cut off again.
  out.resize_and_overwrite(old_size + kMaxLineChars, [&](char* data, size_t) {
    return static_cast<size_t>(write_placement_line(data + old_size, placement) - data);
  });
}

void append_placement_lines(std::string& out, std::span<const brambolt::Placement> placements) {
  const size_t old_size = out.size();
  // Room for as many of the longest line; what the lines do not use is cut
  // off again once, after the last.
  out.resize_and_overwrite(old_size + placements.size() * kMaxLineChars, [&](char* data, size_t) {
    char* end = data + old_size;
    for (const brambolt::Placement& placement : placements) end = write_placement_line(end, placement);
    return static_cast<size_t>(end - data);
  });
}

}  // namespace torvanel::bake
