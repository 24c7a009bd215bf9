#pragma once

#include <cstdint>
#include <string>

// The number texts of the bake's output, shared by every tool that prints
// values the way placement lines do.

namespace torvanel::bake {

// The float's exact binary value in fixed notation, correctly rounded to six
// decimals (ties to even); a zero of either sign prints 0.000000, anything
// else as common::format_fixed6 writes it ("-0.000000", "inf", "nan").
void append_fixed6(std::string& out, float value);

// Eight upper-case hex digits, no prefix: 0x0100020C gives "0100020C".
void append_hex8(std::string& out, uint32_t value);

// Decimal digits.
void append_decimal(std::string& out, uint32_t value);

}  // namespace torvanel::bake
