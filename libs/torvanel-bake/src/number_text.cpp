#include "torvanel/bake/number_text.hpp"

#include <charconv>
#include <string_view>

#include "torvanel/common/fixed6.hpp"

namespace torvanel::bake {

void append_fixed6(std::string& out, float value) {
  // Both zeros print as +0.0; every other value as it is.
  if (value == 0.0f) value = 0.0f;
  char text[common::kFixed6MaxChars];
  out.append(text, common::format_fixed6(text, value));
}

void append_hex8(std::string& out, uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void append_decimal(std::string& out, uint32_t value) {
  char text[10];
  auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace torvanel::bake
