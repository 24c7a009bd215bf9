#include "torvanel/common/utf8.hpp"

#include <array>
#include <cstdint>

namespace torvanel::common {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One step of the decoder: the character at the front of some text.
struct Step {
  size_t length;  // bytes taken; at least 1
  bool valid;     // false: the bytes are the maximal subpart of an ill-formed sequence
};

// Decodes the character that `bytes` (never empty) starts with. The
// narrowed range of the first continuation byte excludes overlong forms,
// surrogates and code points above U+10FFFF.
Step next_character(std::string_view bytes) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {1, true};
  size_t needed;
  uint8_t lower = 0x80, upper = 0xBF;  // bounds of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;  // no overlong forms
    if (lead == 0xED) upper = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;  // no overlong forms
    if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  size_t end = 1;
  while (needed > 0 && end < bytes.size() && byte(end) >= lower && byte(end) <= upper) {
    lower = 0x80;
    upper = 0xBF;
    ++end;
    --needed;
  }
  return {end, needed == 0};
}

// Every white-space character outside ASCII, as its UTF-8 bytes.
constexpr std::array<std::string_view, 19> kWideWhitespace = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool is_ascii_whitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Byte length of the white-space character that `text` starts with, or 0.
size_t leading_whitespace(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_whitespace(text.front())) return 1;
  for (std::string_view ws : kWideWhitespace) {
    if (text.starts_with(ws)) return ws.size();
  }
  return 0;
}

// Byte length of the white-space character that `text` ends with, or 0.
// Each wide form starts with a lead byte, so a match is never the tail of a
// longer character.
size_t trailing_whitespace(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_whitespace(text.back())) return 1;
  for (std::string_view ws : kWideWhitespace) {
    if (text.ends_with(ws)) return ws.size();
  }
  return 0;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Step step = next_character(bytes);
    if (step.valid) {
      out += bytes.substr(0, step.length);
    } else {
      out += kReplacement;
    }
    bytes.remove_prefix(step.length);
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Step step = next_character(bytes);
    if (!step.valid) return false;
    bytes.remove_prefix(step.length);
  }
  return true;
}

std::string_view trim_whitespace(std::string_view text) {
  while (size_t n = leading_whitespace(text)) text.remove_prefix(n);
  while (size_t n = trailing_whitespace(text)) text.remove_suffix(n);
  return text;
}

}  // namespace torvanel::common
