#include "torvanel/bake/landblock_spec.hpp"

#include <string>

#include <fmt/format.h>

#include "torvanel/common/file_io.hpp"
#include "torvanel/common/utf8.hpp"

namespace torvanel::bake {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An optional "+", then hex digits, read left to right: the first bad digit
// or the first digit that overflows 32 bits decides the failure.
Result<uint32_t> parse_hex_digits(std::string_view digits) {
  if (digits.empty()) return std::unexpected(Error::msg("cannot parse integer from empty string"));
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty()) return std::unexpected(Error::msg("invalid digit found in string"));
  }
  uint64_t value = 0;
  for (char c : digits) {
    int digit = hex_digit(c);
    if (digit < 0) return std::unexpected(Error::msg("invalid digit found in string"));
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) {
      return std::unexpected(Error::msg("number too large to fit in target type"));
    }
  }
  return static_cast<uint32_t>(value);
}

// `message`, caused by the failure of narrowing a value to 16 bits.
Error too_wide(std::string message) {
  return Error::msg("out of range integral type conversion attempted").context(std::move(message));
}

// The whole file as text. A file that cannot be opened or read, or whose
// bytes are not UTF-8, fails with the reason as the error's only message.
Result<std::string> read_text_file(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(Error::msg("file name contained an unexpected NUL byte"));
  }
  TV_TRY(std::string text, common::read_file(std::string(path)));
  if (!common::is_valid_utf8(text)) {
    return std::unexpected(Error::msg("stream did not contain valid UTF-8"));
  }
  return text;
}

Result<std::vector<uint16_t>> parse_list_file(std::string_view path) {
  TV_TRY_CONTEXT(std::string text, read_text_file(path),
                 fmt::format("read landblock list `{}`", path));
  std::vector<uint16_t> ids;
  std::string_view rest = text;
  // A byte-order mark, which some editors put at the start of a UTF-8
  // file, belongs to no line; anywhere else it is text like any other.
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  for (size_t number = 1; !rest.empty(); ++number) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // The CR of a CRLF line end is white space and goes with the trim.
    line = common::trim_whitespace(line);
    if (line.empty() || line.front() == '#') continue;
    TV_TRY_CONTEXT(uint32_t value, parse_hex_u32(line),
                   fmt::format("landblock list `{}` line {}", path, number));
    if (value > 0xFFFF) {
      return std::unexpected(too_wide(
          fmt::format("landblock id `{}` is wider than 16 bits — expected packed key", line)));
    }
    ids.push_back(static_cast<uint16_t>(value));
  }
  return ids;
}

Result<std::vector<uint16_t>> parse_rectangle(std::string_view low, std::string_view high) {
  TV_TRY(uint32_t lo, parse_hex_u32(low));
  TV_TRY(uint32_t hi, parse_hex_u32(high));
  if (hi < lo) {
    return std::unexpected(Error::msg(
        fmt::format("--landblocks range high `0x{:X}` is below low `0x{:X}`", hi, lo)));
  }
  for (uint32_t bound : {lo, hi}) {
    if (bound > 0xFFFF) {
      return std::unexpected(
          too_wide(fmt::format("range bound `0x{:X}` is wider than 16 bits", bound)));
    }
  }
  uint32_t lo_x = lo >> 8, lo_y = lo & 0xFF;
  uint32_t hi_x = hi >> 8, hi_y = hi & 0xFF;
  if (hi_x < lo_x || hi_y < lo_y) {
    return std::unexpected(Error::msg(
        fmt::format("--landblocks rectangle: hi=(0x{:X},0x{:X}) must dominate lo=(0x{:X},0x{:X})",
                    hi_x, hi_y, lo_x, lo_y)));
  }
  std::vector<uint16_t> ids;
  ids.reserve((hi_x - lo_x + 1) * (hi_y - lo_y + 1));
  for (uint32_t x = lo_x; x <= hi_x; ++x) {
    for (uint32_t y = lo_y; y <= hi_y; ++y) ids.push_back(static_cast<uint16_t>(x << 8 | y));
  }
  return ids;
}

}  // namespace

Result<uint32_t> parse_hex_u32(std::string_view text) {
  std::string_view trimmed = common::trim_whitespace(text);
  std::string_view digits = strip_repeated(strip_repeated(trimmed, "0x"), "0X");
  TV_TRY_CONTEXT(uint32_t value, parse_hex_digits(digits),
                 fmt::format("parse hex u32 `{}`", trimmed));
  return value;
}

Result<uint16_t> parse_landblock_id(std::string_view text) {
  TV_TRY(uint32_t value, parse_hex_u32(text));
  if (value > 0xFFFF) {
    return std::unexpected(too_wide(fmt::format("landblock id `{}` is wider than 16 bits", text)));
  }
  return static_cast<uint16_t>(value);
}

Result<std::vector<uint16_t>> parse_landblock_spec(std::string_view text) {
  std::string_view spec = common::trim_whitespace(text);
  if (spec.starts_with('@')) return parse_list_file(spec.substr(1));
  if (size_t dots = spec.find(".."); dots != std::string_view::npos) {
    return parse_rectangle(spec.substr(0, dots), spec.substr(dots + 2));
  }
  TV_TRY(uint16_t id, parse_landblock_id(spec));
  return std::vector<uint16_t>{id};
}

}  // namespace torvanel::bake
