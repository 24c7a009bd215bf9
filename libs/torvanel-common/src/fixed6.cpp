#include "torvanel/common/fixed6.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace torvanel::common {
namespace {

// Every finite float's integer part fits: FLT_MAX < 2^128.
__extension__ typedef unsigned __int128 uint128;

// "00", "01", ..., "99" back to back.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the last `count` decimal digits of `value`, zero-padded, so that
// they end just before `end`.
void write_digits_before(char* end, uint64_t value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + value % 10);
}

// The two digits of `value` < 100 as a little-endian word: the first
// digit in the low byte.
uint64_t two_digits(uint32_t value) {
  uint16_t pair;
  std::memcpy(&pair, &kDigitPairs[2 * value], 2);
  return pair;
}

// The eight digits of `value` < 10^8, zero-padded, as the bytes of a
// little-endian word: the first digit in the lowest byte.
uint64_t eight_digits(uint32_t value) {
  static_assert(std::endian::native == std::endian::little);
  const uint32_t high = value / 10'000;
  const uint32_t low = value % 10'000;
  return two_digits(high / 100) | two_digits(high % 100) << 16 | two_digits(low / 100) << 32 |
         two_digits(low % 100) << 48;
}

// Writes `value` in decimal without leading zeros; returns the end.
char* write_decimal(char* out, uint64_t value) {
  int length = 1;
  for (uint64_t rest = value; rest >= 10; rest /= 10) ++length;
  write_digits_before(out + length, value, length);
  return out + length;
}

char* write_decimal(char* out, uint128 value) {
  if (value <= UINT64_MAX) return write_decimal(out, static_cast<uint64_t>(value));
  // value = high * 10^19 + low, and high has no leading zeros.
  constexpr uint64_t k10e19 = 10'000'000'000'000'000'000u;
  out = write_decimal(out, value / k10e19);
  write_digits_before(out + 19, static_cast<uint64_t>(value % k10e19), 19);
  return out + 19;
}

}  // namespace

char* format_fixed6(char* out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t biased_exponent = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  if (biased_exponent == 0xFF) {
    return std::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
  }
  // The sign stays only for negative values; the first digit of any other
  // value lands on it.
  *out = '-';
  out += bits >> 31;

  // |value| = m * 2^e exactly, with m < 2^24 (subnormals: the hidden bit
  // is 0 and the exponent that of the smallest normals).
  const uint64_t m = biased_exponent == 0 ? fraction : fraction | 0x800000;
  const int e = biased_exponent == 0 ? -149 : static_cast<int>(biased_exponent) - 150;

  if (e >= 0) {
    // An integer below 2^128 (e <= 104): every decimal is zero.
    out = write_decimal(out, static_cast<uint128>(m) << e);
    std::memcpy(out, ".000000", 7);
    return out + 7;
  }

  // |value| * 10^6 = n / 2^s exactly, with n = m * 10^6 < 2^44 and s = -e.
  // q is that quotient rounded to the nearest integer, ties to even: with
  // half = 2^(s-1), adding half - 1 + (the lowest bit of n >> s) to n
  // carries into the quotient exactly when the remainder is above one
  // half, or is one half and the quotient's floor is odd. The sum stays
  // below 2^63. Shifts beyond 63 are cut to 63: for every s >= 45 the sum
  // stays below 2^(s-1) + 2^(s-1) = 2^s, so q = 0, the correct result as
  // n / 2^s < 1/2 there.
  const int s = std::min(-e, 63);
  const uint64_t n = m * 1'000'000;
  const uint64_t half = uint64_t{1} << (s - 1);
  const uint64_t q = (n + half - 1 + ((n >> s) & 1)) >> s;

  // q <= n / 2 + 1 < 2^43: the integer part is below 2^23 < 10^7 and
  // takes one to seven digits. Its zero-padded eight digits, shifted right
  // by the leading zeros, put exactly its digits first in one 8-byte store;
  // the "." and the six decimals then overwrite the rest (length + 7 >= 8),
  // so nothing lands past the returned end.
  const uint32_t integer = static_cast<uint32_t>(q / 1'000'000);
  const uint32_t decimals = static_cast<uint32_t>(q % 1'000'000);
  const int length = 1 + (integer >= 10) + (integer >= 100) + (integer >= 1'000) +
                     (integer >= 10'000) + (integer >= 100'000) + (integer >= 1'000'000);
  const uint64_t digits = eight_digits(integer) >> (8 * (8 - length));
  std::memcpy(out, &digits, 8);
  out += length;
  *out = '.';
  std::memcpy(out + 1, &kDigitPairs[2 * (decimals / 10'000)], 2);
  std::memcpy(out + 3, &kDigitPairs[2 * (decimals / 100 % 100)], 2);
  std::memcpy(out + 5, &kDigitPairs[2 * (decimals % 100)], 2);
  return out + 7;
}

}  // namespace torvanel::common
