#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace torvanel::diff {

// A non-negative decimal with six decimals, exact at any size: the distance
// between two float texts of placement lines, or a tolerance for it. Float
// texts are compared as the decimals they are, so that a tolerance of
// 0.0001 admits exactly the texts that lie 0.000100 apart.
class SixDecimal {
 public:
  SixDecimal() = default;  // zero

  // |a - b| for two float texts as placement lines hold them: "-"
  // (optional), decimal digits, ".", six digits.
  static SixDecimal distance(std::string_view a, std::string_view b);

  // A tolerance as written on the command line: decimal digits, optionally
  // followed by "." and more digits. Decimals past the sixth are dropped: a
  // distance is a whole number of millionths, so no comparison with one
  // changes. Nothing for any other text.
  static std::optional<SixDecimal> parse(std::string_view text);

  // The value with six decimals: "0.000100", "12.250000".
  std::string text() const;

  friend std::strong_ordering operator<=>(const SixDecimal& a, const SixDecimal& b);
  friend bool operator==(const SixDecimal& a, const SixDecimal& b) = default;

 private:
  explicit SixDecimal(std::string millionths);

  // The value in millionths as decimal digits without leading zeros;
  // empty for zero.
  std::string millionths_;
};

}  // namespace torvanel::diff
