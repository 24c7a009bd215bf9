#include "torvanel/common/fixed6.hpp"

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

// The eight decimal digits of `value` < 10^8, zero-padded, as the bytes of
// a little-endian word holding digit values 0-9 (not yet characters): the
// first digit in the lowest byte. Each step splits every lane of the word
// in two at once, the quotient by a multiply-shift that is exact over the
// lane's whole range and whose products stay inside the lane: 4-digit
// halves in 32-bit lanes, 2-digit quarters in 16-bit lanes, then one digit
// per byte.
inline uint64_t digit_bytes8(uint32_t value) {
  static_assert(std::endian::native == std::endian::little);
  // value / 10^4 = (value * 109951163) >> 40 for every value < 10^8.
  const uint64_t high = (uint64_t{value} * 109'951'163) >> 40;
  uint64_t lanes = high | (value - high * 10'000) << 32;
  // x / 100 = (x * 10486) >> 20 for every x < 10^4; the products < 2^27.
  const uint64_t hundreds = (lanes * 10'486 >> 20) & 0x0000'007F'0000'007F;
  lanes = hundreds | (lanes - hundreds * 100) << 16;
  // x / 10 = (x * 103) >> 10 for every x < 100; the products < 2^14.
  const uint64_t tens = (lanes * 103 >> 10) & 0x000F'000F'000F'000F;
  return tens | (lanes - tens * 10) << 8;
}

// The smallest biased exponent whose floats may print other than zero:
// every float below it is below 2^24 * 2^(105 - 150) = 2^-21 < 0.0000005,
// half the last decimal; with it, floats reach almost 2^-20 > 0.0000005.
constexpr uint32_t kFirstBiasedExponentNotZero = 106;

// Added to digit_bytes8's word, makes each digit its character.
constexpr uint64_t kZeroChars = 0x3030'3030'3030'3030;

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
  if (biased_exponent == 0xFF) {
    return std::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
  }
  // The sign stays only for negative values; the first digit of any other
  // value lands on it.
  *out = '-';
  out += bits >> 31;

  if (biased_exponent < kFirstBiasedExponentNotZero) {
    // Zeros, subnormals and every normal below 2^-21 < 0.0000005: below
    // half the last decimal, they all round to zero.
    std::memcpy(out, "0.000000", 8);
    return out + 8;
  }

  // |value| = m * 2^e exactly, m < 2^24 with its hidden bit, -44 <= e <= 104.
  const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int e = static_cast<int>(biased_exponent) - 150;

  if (e >= 0) {
    // An integer below 2^128: every decimal is zero.
    out = write_decimal(out, static_cast<uint128>(m) << e);
    std::memcpy(out, ".000000", 7);
    return out + 7;
  }

  // |value| = integer + below_one / 2^s exactly, with s = -e in 1..44 and
  // below_one < 2^s.
  const int s = -e;
  uint64_t integer = m >> s;
  const uint64_t below_one = m & ((uint64_t{1} << s) - 1);

  // |value| * 10^6 = integer * 10^6 + n / 2^s with n = below_one * 10^6 <
  // 2^44. integer * 10^6 is whole and even, so rounding the sum to the
  // nearest integer, ties to even, is rounding n / 2^s alone the same way
  // (the floors have the same parity) and adding integer * 10^6. With
  // half = 2^(s-1), adding half - 1 + (the lowest bit of n >> s) to n
  // carries into the quotient exactly when the remainder is above one
  // half, or is one half and the floor is odd. The sum stays below 2^45.
  const uint64_t n = below_one * 1'000'000;
  const uint64_t half = uint64_t{1} << (s - 1);
  uint64_t decimals = (n + half - 1 + ((n >> s) & 1)) >> s;
  // decimals <= 10^6 as n < 10^6 * 2^s; a whole 10^6 carries into the
  // integer part.
  const uint64_t carry = decimals == 1'000'000;
  integer += carry;
  decimals -= carry * 1'000'000;

  // integer <= 2^23 < 10^7: its eight digits start with at least one zero
  // byte, the only zero bytes below its first nonzero digit; the last digit
  // (byte 7) always stays, even for 0. Shifted right by those zero bytes,
  // the word puts exactly the integer's digits first in one 8-byte store;
  // the "." and the six decimals then overwrite the rest (length + 7 >= 8),
  // so nothing lands past the returned end.
  const uint64_t integer_digits = digit_bytes8(static_cast<uint32_t>(integer));
  const unsigned leading_zero_bits = std::countr_zero(integer_digits | uint64_t{1} << 56) & ~7u;
  const uint64_t integer_text = (integer_digits + kZeroChars) >> leading_zero_bits;
  std::memcpy(out, &integer_text, 8);
  out += 8 - leading_zero_bits / 8;

  // decimals < 10^6: its eight digits start with two zeros, dropped for the
  // "." in front. The seven bytes go out in two overlapping 4-byte stores.
  const uint64_t decimal_text =
      (digit_bytes8(static_cast<uint32_t>(decimals)) + kZeroChars) >> 16 << 8 | '.';
  const uint32_t head = static_cast<uint32_t>(decimal_text);
  const uint32_t tail = static_cast<uint32_t>(decimal_text >> 24);
  std::memcpy(out, &head, 4);
  std::memcpy(out + 3, &tail, 4);
  return out + 7;
}

}  // namespace torvanel::common
