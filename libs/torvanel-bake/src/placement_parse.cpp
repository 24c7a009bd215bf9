/*
 * Parses one JSON-like placement line into a brambolt::Placement together with the raw text of
 * each value. The keys must appear exactly as in kPlacementKeys, in that order and with no
 * whitespace. Parser walks the line with a single cursor: take consumes literals, key matches a
 * quoted key and its colon, and value reads up to the next comma or brace and checks that text
 * against the kind kKinds gives its index. The first fault ends the parse with a message, and any
 * text after the closing brace is a fault too.
 */
#include "torvanel/bake/placement_parse.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "torvanel/bake/text_shape.hpp"

namespace torvanel::bake {
namespace {

enum class Kind { Id, Float, Cell, Index };

// The kind of each key's value, in key order.
constexpr std::array<Kind, kPlacementKeys.size()> kKinds{
    Kind::Id,    Kind::Float, Kind::Float, Kind::Float, Kind::Float, Kind::Float,
    Kind::Float, Kind::Float, Kind::Float, Kind::Cell,  Kind::Cell,  Kind::Index,
};

using ParseResult = std::expected<ParsedPlacement, std::string>;

// Float keys follow the id in key order, so subtracting kFirstFloatKey gives the slot among x
// through scale; only float indices may be passed.
float& float_field(brambolt::Placement& p, size_t index) {
  std::array<float*, kFloatKeys> fields{&p.x, &p.y, &p.z, &p.qw, &p.qx, &p.qy, &p.qz, &p.scale};
  return *fields[index - kFirstFloatKey];
}

// Index 0 is obj_id; indices after the float keys map in order to the two source cells and then
// the object index.
uint32_t& integer_field(brambolt::Placement& p, size_t index) {
  if (index == 0) return p.obj_id;
  std::array<uint32_t*, 3> fields{&p.source_cell_x, &p.source_cell_y, &p.source_obj_idx};
  return *fields[index - kFirstFloatKey - kFloatKeys];
}

// "-" (optional), a plain decimal, ".", six digits.
bool is_six_decimal(std::string_view text) {
  // "-12.500000" passes, while "12.5" and "1.5000000" fail the six-decimal count.
  if (text.starts_with('-')) text.remove_prefix(1);
  const size_t point = text.find('.');
  if (point == std::string_view::npos) return false;
  std::string_view decimals = text.substr(point + 1);
  return is_plain_decimal(text.substr(0, point)) && decimals.size() == 6 &&
         std::all_of(decimals.begin(), decimals.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class Parser {
 public:
  explicit Parser(std::string_view line) : line_(line) {}

  ParseResult parse() {
    ParsedPlacement parsed;
    if (!take("{"))
      return fault(fmt::format("expected \"{{\" to begin the line, found {}", shown(rest())));
    for (size_t i = 0; i < kPlacementKeys.size(); ++i) {
      // Commas only separate values, so none is taken before the first key; after the last value
      // the closing brace is expected instead.
      if (i > 0 && !take(",")) return fault(after_value(kPlacementKeys[i - 1], ","));
      if (auto bad = key(kPlacementKeys[i])) return fault(*bad);
      if (auto bad = value(i, parsed)) return fault(*bad);
    }
    if (!take("}")) return fault(after_value(kPlacementKeys.back(), "}"));
    if (!rest().empty())
      return fault(fmt::format("unexpected text after \"}}\": {}", shown(rest())));
    return parsed;
  }

 private:
  static ParseResult fault(std::string what) { return std::unexpected(std::move(what)); }

  std::string_view rest() const { return line_.substr(pos_); }

  // Moves the cursor only on a match, leaving it in place so the fault text shows what stood
  // there.
  bool take(std::string_view literal) {
    if (!rest().starts_with(literal)) return false;
    pos_ += literal.size();
    return true;
  }

  // The text up to the next "," or "}". (A plain loop: find_first_of
  // searches the set of two anew for every byte.)
  std::string_view token() {
    const std::string_view r = rest();
    size_t end = 0;
    while (end < r.size() && r[end] != ',' && r[end] != '}') ++end;
    pos_ += end;
    return r.substr(0, end);
  }

  // Tells a line that simply stops after a value apart from one where other text stands where the
  // separator should be.
  std::string after_value(std::string_view previous, std::string_view expected) const {
    if (rest().empty()) return fmt::format("line ends after the \"{}\" value", previous);
    return fmt::format("expected \"{}\" after the \"{}\" value, found {}", expected, previous,
                       shown(rest()));
  }

  // `"key":`, naming the key found instead when it is another.
  std::optional<std::string> key(std::string_view expected) {
    std::string_view r = rest();
    if (r.starts_with('"') && r.substr(1).starts_with(expected) &&
        r.substr(1 + expected.size()).starts_with('"')) {
      pos_ += expected.size() + 2;
      if (take(":")) return std::nullopt;
      return fmt::format("expected \":\" after key \"{}\", found {}", expected, shown(rest()));
    }
    const std::string quoted = fmt::format("\"{}\"", expected);
    if (r.empty()) return fmt::format("line ends before key {}", quoted);
    // A rest that is a prefix of `"key":`, such as `"sca` while scale is expected, means the line
    // was cut inside the key.
    if ((quoted + ":").starts_with(r)) return fmt::format("line ends inside key {}", quoted);
    // When another quoted key stands here, only its name is shown; with no closing quote the whole
    // rest is shown.
    const size_t close = r.starts_with('"') ? r.find('"', 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
      return fmt::format("expected key {}, found {}", quoted, shown(r.substr(1, close - 1)));
    }
    return fmt::format("expected key {}, found {}", quoted, shown(r));
  }

  std::optional<std::string> value(size_t index, ParsedPlacement& parsed) {
    const std::string_view key = kPlacementKeys[index];
    std::string_view text = token();
    parsed.values[index] = text;
    brambolt::Placement& p = parsed.placement;
    switch (kKinds[index]) {
      case Kind::Id: {
        // min keeps substr from throwing on text shorter than three; for `"0x0000ABCD"` digits is
        // `0000ABCD`, and the length 12 covers both quotes and the prefix.
        std::string_view digits = text.substr(std::min<size_t>(text.size(), 3), 8);
        if (text.size() != 12 || !text.starts_with("\"0x") || !text.ends_with('"') ||
            !is_upper_hex(digits)) {
          return fmt::format(
              "\"{}\" must be \"0x\" and eight upper-case hex digits in quotes, found {}", key,
              shown(text));
        }
        std::from_chars(digits.data(), digits.data() + digits.size(), integer_field(p, index), 16);
        return std::nullopt;
      }
      case Kind::Float: {
        if (!is_six_decimal(text)) {
          return fmt::format("\"{}\" must be a number with six decimals, found {}", key,
                             shown(text));
        }
        float v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || !std::isfinite(v)) {
          return fmt::format("\"{}\" value {} is not a finite single-precision number", key, text);
        }
        // The bake prints both zeros as 0.000000; "-0.000000" is the text of
        // a negative value too small for six decimals, which stands in here.
        if (v == 0.0f && std::signbit(v)) v = -std::numeric_limits<float>::denorm_min();
        float_field(p, index) = v;
        return std::nullopt;
      }
      case Kind::Cell: {
        // Only a single digit from 0 to 8 passes, so "08" and "9" are both faults.
        if (text.size() != 1 || text[0] < '0' || text[0] > '8') {
          return fmt::format("\"{}\" must be a cell index 0-8, found {}", key, shown(text));
        }
        integer_field(p, index) = static_cast<uint32_t>(text[0] - '0');
        return std::nullopt;
      }
      case Kind::Index: {
        uint32_t& v = integer_field(p, index);
        // from_chars writes v only on success and may stop early, as with "12a"; the
        // is_plain_decimal check catches that case, and "4294967296" fails as out of range. Any
        // fault here ends the parse without a placement, so a value already written is never
        // returned.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (!is_plain_decimal(text) || ec != std::errc()) {
          return fmt::format("\"{}\" must be a decimal number below 2^32, found {}", key,
                             shown(text));
        }
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // A view only: the line must outlive the Parser, which parse_placement_line uses at once.
  std::string_view line_;
  // Offset of the cursor in line_; rest() is everything from here on.
  size_t pos_ = 0;
};

}  // namespace

std::expected<ParsedPlacement, std::string> parse_placement_line(std::string_view line) {
  return Parser(line).parse();
}

}  // namespace torvanel::bake
