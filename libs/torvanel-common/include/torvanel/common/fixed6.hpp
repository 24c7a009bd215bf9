#pragma once

#include <cstddef>

namespace torvanel::common {

// The longest text format_fixed6 writes: "-", the 39 integer digits of
// FLT_MAX, ".", six decimals.
inline constexpr size_t kFixed6MaxChars = 47;

// Writes `value` with exactly six decimals, the decimal nearest to the
// float's exact value with ties to even, into `out`, which must have room
// for kFixed6MaxChars bytes; returns the end of the text (nothing is
// NUL-terminated). The bytes are those of
// std::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6)
// for every float: a negative value keeps its sign even when it rounds to
// zero ("-0.000000", and so does -0.0f), infinities print as "inf" and
// "-inf", NaNs as "nan" or "-nan".
char* format_fixed6(char* out, float value);

}  // namespace torvanel::common
