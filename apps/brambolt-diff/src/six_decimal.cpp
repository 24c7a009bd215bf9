/*
 * Does exact decimal arithmetic on digit strings, holding every value as a count of millionths.
 * Float texts become millionths by dropping the sign and the point, which relies on their always
 * having six decimals. distance adds the magnitudes when the signs differ and otherwise subtracts
 * the smaller from the larger. Values are kept without leading zeros, so ordering goes by length
 * first and then by characters.
 */
#include "six_decimal.hpp"

#include <algorithm>
#include <cstddef>

namespace torvanel::diff {
namespace {

constexpr size_t kDecimals = 6;

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

std::string without_leading_zeros(std::string digits) {
  // For an all-zero string find_first_not_of gives npos, clamped to the size, leaving an empty
  // string: zero's form.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return digits;
}

// Orders two digit strings without leading zeros by the numbers they spell.
std::strong_ordering compare_digits(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() <=> b.size();
  // With equal lengths and no leading zeros, character order is numeric order; e.g. "250" against
  // "1000" is decided by length alone.
  return a.compare(b) <=> 0;
}

// The digits of a + b.
std::string add(std::string_view a, std::string_view b) {
  std::string sum;
  int carry = 0;
  // Continues while a carry remains, so 999 + 1 gains a fourth digit; digits are built lowest
  // first and reversed after.
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum += static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return sum;
}

// The digits of a - b, for a >= b.
std::string subtract(std::string_view a, std::string_view b) {
  std::string difference;
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int digit = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    borrow = digit < 0 ? 1 : 0;
    // A negative digit borrows ten from the next one, e.g. 1000 - 1 gives "0999", whose leading
    // zero the constructor strips.
    difference += static_cast<char>('0' + digit + 10 * borrow);
  }
  std::reverse(difference.begin(), difference.end());
  return difference;
}

// The magnitude of a float text in millionths: its digits without the
// point, without leading zeros.
std::string magnitude(std::string_view text) {
  // The sign is dropped here; distance reads the signs from the original texts.
  if (text.starts_with('-')) text.remove_prefix(1);
  std::string digits;
  for (char c : text) {
    if (c != '.') digits += c;
  }
  return without_leading_zeros(std::move(digits));
}

}  // namespace

SixDecimal::SixDecimal(std::string millionths)
    : millionths_(without_leading_zeros(std::move(millionths))) {}

SixDecimal SixDecimal::distance(std::string_view a, std::string_view b) {
  const std::string ma = magnitude(a), mb = magnitude(b);
  // With opposite signs the distance is the sum of the magnitudes, e.g. -0.250000 and 0.500000
  // give 250000 + 500000 = 750000 millionths, 0.750000.
  if (a.starts_with('-') != b.starts_with('-')) return SixDecimal(add(ma, mb));
  // With the same sign the smaller is subtracted from the larger, which meets subtract's a >= b
  // precondition.
  if (compare_digits(ma, mb) < 0) return SixDecimal(subtract(mb, ma));
  return SixDecimal(subtract(ma, mb));
}

std::optional<SixDecimal> SixDecimal::parse(std::string_view text) {
  const size_t point = text.find('.');
  // Without a point, substr up to npos takes the whole text and decimals stays empty.
  const std::string_view whole = text.substr(0, point);
  std::string_view decimals;
  if (point != std::string_view::npos) {
    decimals = text.substr(point + 1);
    // A point must be followed by at least one digit, so "1." fails; ".5" and "" fail the
    // whole-part check below.
    if (!is_digits(decimals)) return std::nullopt;
  }
  if (!is_digits(whole)) return std::nullopt;
  std::string millionths(whole);
  millionths += decimals.substr(0, kDecimals);
  // Pads to exactly six decimals, e.g. "0.0001" gives "0" + "0001" + "00" = "0000100", 100
  // millionths once stripped.
  millionths.append(kDecimals - std::min(decimals.size(), kDecimals), '0');
  return SixDecimal(std::move(millionths));
}

std::string SixDecimal::text() const {
  std::string digits = millionths_;
  // Pads to at least seven digits so a whole-part digit remains, e.g. "100" becomes "0000100" and
  // then 0.000100; zero, held empty, prints 0.000000.
  if (digits.size() <= kDecimals) digits.insert(0, kDecimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - kDecimals, ".");
  return digits;
}

std::strong_ordering operator<=>(const SixDecimal& a, const SixDecimal& b) {
  return compare_digits(a.millionths_, b.millionths_);
}

}  // namespace torvanel::diff
