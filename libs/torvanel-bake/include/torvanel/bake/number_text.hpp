#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "torvanel/common/fixed6.hpp"

// The number texts of the bake's output, shared by every tool that prints
// values the way placement lines do. Each comes in two forms: appended to a
// string, or written at `out`, which must have room for the longest text,
// returning the end of what was written.

namespace torvanel::bake {

// The float's exact binary value in fixed notation, correctly rounded to six
// decimals (ties to even); a zero of either sign prints 0.000000, anything
// else as common::format_fixed6 writes it ("-0.000000", "inf", "nan").
inline constexpr size_t kFixed6TextMaxChars = common::kFixed6MaxChars;
inline char* write_fixed6(char* out, float value) {
  // Both zeros print as +0.0, as two of every placement's floats are; every
  // other value as it is.
  if (value == 0.0f) {
    std::memcpy(out, "0.000000", 8);
    return out + 8;
  }
  return common::format_fixed6(out, value);
}
void append_fixed6(std::string& out, float value);

// Eight upper-case hex digits, no prefix: 0x0100020C gives "0100020C".
inline constexpr size_t kHex8Chars = 8;
char* write_hex8(char* out, uint32_t value);
void append_hex8(std::string& out, uint32_t value);

// Decimal digits.
inline constexpr size_t kDecimalMaxChars = 10;
char* write_decimal(char* out, uint32_t value);
void append_decimal(std::string& out, uint32_t value);

}  // namespace torvanel::bake
