#include "torvanel/bake/number_text.hpp"

#include <charconv>
#include <string_view>

namespace torvanel::bake {

char* write_fixed6(char* out, float value) {
  // Both zeros print as +0.0; every other value as it is.
  if (value == 0.0f) value = 0.0f;
  return common::format_fixed6(out, value);
}

void append_fixed6(std::string& out, float value) {
  char text[kFixed6TextMaxChars];
  out.append(text, write_fixed6(text, value));
}

char* write_hex8(char* out, uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = kDigits[(value >> shift) & 0xF];
  return out;
}

void append_hex8(std::string& out, uint32_t value) {
  char text[kHex8Chars];
  out.append(text, write_hex8(text, value));
}

char* write_decimal(char* out, uint32_t value) {
  return std::to_chars(out, out + kDecimalMaxChars, value).ptr;
}

void append_decimal(std::string& out, uint32_t value) {
  char text[kDecimalMaxChars];
  out.append(text, write_decimal(text, value));
}

}  // namespace torvanel::bake
