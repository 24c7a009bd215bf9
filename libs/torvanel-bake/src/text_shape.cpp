/*
 * Character-class tests and a quoted, escaped display of a text. The three tests share one helper
 * that first rejects the empty text, so each is false for "". shown quotes at most limit bytes and
 * writes any byte outside printable ASCII, plus the quote and the backslash, as \x and two
 * upper-case hex digits.
 */
#include "torvanel/bake/text_shape.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace torvanel::bake {
namespace {

bool all_of(std::string_view text, bool (*accept)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), accept);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_lower_hex(std::string_view text) {
  return all_of(text, [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); });
}

bool is_upper_hex(std::string_view text) {
  return all_of(text, [](char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); });
}

bool is_plain_decimal(std::string_view text) {
  // "0" passes but "07" fails: a leading zero is allowed only when it is the whole text.
  return all_of(text, is_digit) && (text.size() == 1 || text.front() != '0');
}

std::string shown(std::string_view text, size_t limit) {
  std::string out = "\"";
  for (char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') {
      out += fmt::format("\\x{:02X}", byte);
    } else {
      out += c;
    }
  }
  out += '"';
  // The ellipsis goes after the closing quote, so "abcdef" with limit 3 shows as "abc"...
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace torvanel::bake
