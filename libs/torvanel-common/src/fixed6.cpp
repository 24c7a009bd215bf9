#include "torvanel/common/fixed6.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace torvanel::common {
namespace {

static_assert(std::endian::native == std::endian::little);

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

// The smallest biased exponent whose floats may print other than zero:
// every float below it is below 2^24 * 2^(105 - 150) = 2^-21 < 0.0000005,
// half the last decimal; with it, floats reach almost 2^-20 > 0.0000005.
constexpr uint32_t kFirstBiasedExponentNotZero = 106;

// The smallest biased exponent of whole floats: from it on, |value| =
// m * 2^e with e >= 0. The largest, 0xFF, is the infinities' and NaNs'.
constexpr uint32_t kFirstBiasedExponentWhole = 150;

// The exponents of floats with both an integer part and decimals to print.
constexpr size_t kFractionExponents = kFirstBiasedExponentWhole - kFirstBiasedExponentNotZero;

// For the floats between the two exponents above: the number of leading
// zeros of the integer part's eight-digit form is
// (kIntegerZeros[biased_exponent - kFirstBiasedExponentNotZero] - integer) >> 32.
// Such a float lies in [2^k, 2^(k+1)) with k = biased_exponent - 127, so
// its integer part, which the decimals may round up by one, lies in
// [2^k, 2^(k+1)] ([0, 1] for k < 0): a range holding at most one power of
// ten 10^d above its lowest value, as 2 < 10. An entry holds the zeros of
// that lowest value above bit 32, and 10^d - 1 below it (2^32 - 1 where the
// range holds no such power): an integer part above 10^d - 1 borrows one
// zero away.
constexpr std::array<uint64_t, kFractionExponents> integer_zeros_table() {
  std::array<uint64_t, kFractionExponents> entries{};
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const int k = static_cast<int>(kFirstBiasedExponentNotZero + i) - 127;
    const uint64_t lowest = k >= 0 ? uint64_t{1} << k : 0;
    const uint64_t highest = k >= 0 ? uint64_t{2} << k : 1;
    uint64_t zeros = 7;
    uint64_t power = 10;
    for (; power <= lowest; power *= 10) --zeros;
    entries[i] = zeros << 32 | (power <= highest ? power - 1 : 0xFFFF'FFFF);
  }
  return entries;
}

constexpr std::array<uint64_t, kFractionExponents> kIntegerZeros = integer_zeros_table();
static_assert(kIntegerZeros[127 - kFirstBiasedExponentNotZero] ==
              (uint64_t{7} << 32 | 0xFFFF'FFFF));  // [1, 2]
static_assert(kIntegerZeros[130 - kFirstBiasedExponentNotZero] ==
              (uint64_t{7} << 32 | 9));  // [8, 16]
static_assert(kIntegerZeros[149 - kFirstBiasedExponentNotZero] ==
              (uint64_t{1} << 32 | 0xFFFF'FFFF));  // [2^22, 2^23]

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

// The floats from kFirstBiasedExponentWhole on: whole numbers, infinities
// and NaNs, rare in placements, kept off format_fixed6's common path.
[[gnu::noinline]] char* format_whole(char* out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t biased_exponent = (bits >> 23) & 0xFF;
  if (biased_exponent == 0xFF) {
    return std::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
  }
  *out = '-';
  out += bits >> 31;
  // |value| = m * 2^e exactly, m < 2^24 with its hidden bit, 0 <= e <= 104:
  // an integer below 2^128, every decimal zero.
  const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  out =
      write_decimal(out, static_cast<uint128>(m) << (biased_exponent - kFirstBiasedExponentWhole));
  std::memcpy(out, ".000000", 7);
  return out + 7;
}

}  // namespace

char* format_fixed6(char* out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t biased_exponent = (bits >> 23) & 0xFF;
  if (biased_exponent >= kFirstBiasedExponentWhole) return format_whole(out, value);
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

  // |value| = m / 2^s exactly, m < 2^24 with its hidden bit, 1 <= s <= 44.
  const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const uint32_t s = kFirstBiasedExponentWhole - biased_exponent;
  // The part of |value| below one, exactly, as a fraction of 2^44 (s <= 44):
  // the bits of m below its point moved up to end at bit 44. Bits moved
  // past bit 63 belong to the integer part, as do those the mask clears.
  const uint64_t fraction = (m << (44 - s)) & ((uint64_t{1} << 44) - 1);

  // |value| * 10^6 = integer * 10^6 + n / 2^44 with n = fraction * 10^6 <
  // 2^64. integer * 10^6 is whole and even, so rounding the sum to the
  // nearest integer, ties to even, is rounding n / 2^44 alone the same way
  // (the floors have the same parity) and adding integer * 10^6. Adding
  // 2^43 - 1 + (the lowest bit of n >> 44) to n carries into the quotient
  // exactly when the remainder is above one half, or is one half and the
  // floor is odd; the sum stays below 2^64. decimals <= 10^6 as n < 10^6 *
  // 2^44.
  const uint64_t n = fraction * 1'000'000;
  const uint64_t decimals = (n + (uint64_t{1} << 43) - 1 + ((n >> 44) & 1)) >> 44;
  // decimals is 10^6, a carry into the integer part, exactly when n / 2^44
  // > 10^6 - 1/2 (never equal: 2^44 * (2 * 10^6 - 1) is no multiple of
  // 5^6), that is when fraction > 2^44 - 2^43 / 10^6, or, fraction being
  // whole and 2^43 / 10^6 not, when fraction + floor(2^43 / 10^6) >= 2^44.
  // Worked out from fraction alone, the carry does not wait for decimals.
  // The text below prints decimals = 10^6 as ".000000".
  const uint64_t integer = (m >> s) + ((fraction + 8'796'093) >> 44);
  // integer <= 2^23 < 10^7: its eight-digit form has 1-7 leading zeros.
  const uint64_t integer_zeros =
      (kIntegerZeros[biased_exponent - kFirstBiasedExponentNotZero] - integer) >> 32;

  // The text in one 16-byte register, lowest byte first: the eight digits
  // of integer, then from byte 8 ".", the six decimals and a spare "0".
  // The upper 64-bit lane converts u = 10 * decimals <= 10^7, whose eight
  // digits are "0", the six decimals and "0" ("10000000" for a carry); the
  // byte of its first digit becomes the ".".
  //
  // Each step splits every lane in two; the quotients are multiply-shifts,
  // x / d = (x * M) >> k with M = (2^k + r) / d, exact whenever x * r < 2^k
  // (the error x * r / (d * 2^k) stays below 1/d), and products that stay
  // inside the lane.
  const __m128i value_lanes =
      _mm_set_epi64x(static_cast<int64_t>(decimals), static_cast<int64_t>(integer));
  // 32-bit lanes: integer / 10^4, integer % 10^4, u / 10^4 = decimals / 1000
  // and u % 10^4 = 10 * (decimals % 1000). /10^4: M = 109951163, k = 40,
  // r = 2224, x < 10^7. /1000: M = 1099511628, k = 40, r = 224, x <= 10^6.
  // The products stay below 2^24 * 2^31.
  const __m128i high =
      _mm_srli_epi64(_mm_mul_epu32(value_lanes, _mm_set_epi64x(1'099'511'628, 109'951'163)), 40);
  const __m128i low = _mm_sub_epi64(_mm_mul_epu32(value_lanes, _mm_set_epi64x(10, 1)),
                                    _mm_mul_epu32(high, _mm_set1_epi64x(10'000)));
  __m128i lanes = _mm_or_si128(high, _mm_slli_epi64(low, 32));
  // 16-bit lanes: x / 100 and x % 100 of every x < 10^4. x fills the lower
  // 16 bits of its 32-bit lane, as do the multipliers, so the upper halves
  // stay zero until the remainders move there. /100: M = 5243, k = 19,
  // r = 12; mulhi shifts by 16.
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(lanes, _mm_set1_epi32(5'243)), 3);
  lanes = _mm_or_si128(
      hundreds,
      _mm_slli_epi32(_mm_sub_epi16(lanes, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100))), 16));
  // Bytes: x / 10 and x % 10 of every x < 100, /10: M = 6554, k = 16,
  // r = 4. Each 16-bit lane becomes x * 256 + (x / 10) * (1 - 10 * 256) =
  // x / 10 + (x % 10) * 256, plus "0" in both bytes; no byte carries, none
  // going above "9". Lane 4 (bytes 8 and 9) takes (x / 10) * (-10 * 256)
  // instead, which leaves byte 8 zero for the ".", and the 1 of u = 10^7
  // gone.
  const __m128i tens = _mm_mulhi_epu16(lanes, _mm_set1_epi16(6'554));
  const __m128i text =
      _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(lanes, 8),
                                  _mm_setr_epi8('0', '0', '0', '0', '0', '0', '0', '0', '.', '0',
                                                '0', '0', '0', '0', '0', '0')),
                    _mm_mullo_epi16(tens, _mm_setr_epi16(1 - 2560, 1 - 2560, 1 - 2560, 1 - 2560,
                                                         -2560, 1 - 2560, 1 - 2560, 1 - 2560)));

  // First the integer's digits shifted down past its leading zeros, in one
  // 8-byte store; then the eight bytes from its last digit on (that digit,
  // the ".", the six decimals) over the rest, ending at the text's end.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                   _mm_srl_epi64(text, _mm_cvtsi32_si128(static_cast<int>(integer_zeros * 8))));
  out += 8 - integer_zeros;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out - 1), _mm_srli_si128(text, 7));
  return out + 7;
}

}  // namespace torvanel::common
