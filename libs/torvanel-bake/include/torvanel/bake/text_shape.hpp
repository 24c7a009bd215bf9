#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Shapes of the texts the bake writes, and how a text that has the wrong
// one is shown in a message.

namespace torvanel::bake {

// One or more of 0-9 and a-f.
bool is_lower_hex(std::string_view text);
// One or more of 0-9 and A-F.
bool is_upper_hex(std::string_view text);
// A decimal number as the bake prints one: digits, no sign, and no leading
// zero unless the number is 0.
bool is_plain_decimal(std::string_view text);

// How many bytes of a text `shown` shows by default.
inline constexpr size_t kShownBytes = 48;

// `text` in double quotes, for a message: bytes outside printable ASCII
// (and the quote and backslash) as \xNN, cut after `limit` bytes with "..."
// after the closing quote.
std::string shown(std::string_view text, size_t limit = kShownBytes);

}  // namespace torvanel::bake
