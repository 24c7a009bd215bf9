#include "torvanel/common/fixed6.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace torvanel::common {
namespace {

std::string reference_text(float value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

// Compares format_fixed6 with std::to_chars. format_fixed6 writes into a
// heap block of exactly kFixed6MaxChars bytes, so that AddressSanitizer
// catches a text longer than promised.
class TextCheck {
 public:
  std::string text(float value) {
    char* end = format_fixed6(buffer_.get(), value);
    return std::string(buffer_.get(), end);
  }

  // Empty when `value` prints the same both ways; else the value's bit
  // pattern and both texts.
  std::string mismatch(float value) {
    std::string expected = reference_text(value);
    std::string got = text(value);
    if (got == expected) return {};
    return fmt::format("0x{:08X}: std::to_chars \"{}\", format_fixed6 \"{}\"",
                       std::bit_cast<uint32_t>(value), expected, got);
  }

  // The first of `values` that prints differently, or empty.
  std::string first_mismatch(const std::vector<float>& values) {
    for (float value : values) {
      if (auto diff = mismatch(value); !diff.empty()) return diff;
    }
    return {};
  }

  // The same over the bit patterns lo, lo + stride, ... below hi, then hi.
  std::string first_mismatch_in_bits(uint32_t lo, uint32_t hi, uint32_t stride) {
    for (uint64_t bits = lo; bits < hi; bits += stride) {
      if (auto diff = mismatch(std::bit_cast<float>(static_cast<uint32_t>(bits))); !diff.empty()) {
        return diff;
      }
    }
    return mismatch(std::bit_cast<float>(hi));
  }

 private:
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kFixed6MaxChars);
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

// A fixed-seed generator (splitmix64), so that every run checks the same
// values.
class Sequence {
 public:
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_ = 1;
};

// `value` and its `count` neighbours on either side.
void add_with_neighbours(std::vector<float>& values, float value, int count) {
  float below = value, above = value;
  values.push_back(value);
  for (int i = 0; i < count; ++i) {
    below = std::nextafter(below, -kInfinity);
    above = std::nextafter(above, kInfinity);
    values.push_back(below);
    values.push_back(above);
  }
}

TEST(Fixed6, KnownTexts) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0.000000"},
      {-0.0f, "-0.000000"},
      {1.0f, "1.000000"},
      {192.0f, "192.000000"},
      {-0.5f, "-0.500000"},
      {0.1f, "0.100000"},               // 0.100000001490116...
      {8388607.5f, "8388607.500000"},  // the largest float with a fraction
      {16777216.0f, "16777216.000000"},
      // Exact ties go to the even neighbour: 0.0078125 = 1/128, 3/128, 5/128.
      {0.0078125f, "0.007812"},
      {0.0234375f, "0.023438"},
      {-0.0390625f, "-0.039062"},
      // Decimals that round up into the integer part, up to the next power
      // of two: 4 - 2^-22, 8 - 2^-21, -(2 - 2^-23).
      {3.99999976f, "4.000000"},
      {7.99999952f, "8.000000"},
      {-1.99999988f, "-2.000000"},
      {1.0e-7f, "0.000000"},
      {-1.0e-7f, "-0.000000"},  // rounds to zero, keeps its sign
      {std::bit_cast<float>(0x00000001u), "0.000000"},
      {kMax, "340282346638528859811704183484516925440.000000"},
      {-kMax, "-340282346638528859811704183484516925440.000000"},
      {kInfinity, "inf"},
      {-kInfinity, "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
  };
  TextCheck check;
  for (const Case& c : cases) {
    EXPECT_EQ(check.text(c.value), c.text) << fmt::format("0x{:08X}", std::bit_cast<uint32_t>(c.value));
    EXPECT_EQ(reference_text(c.value), c.text) << "std::to_chars disagrees";
  }
}

TEST(Fixed6, PositiveFloatsBelowTwoToThe24) {
  // About 3.8 million of the 1.27 billion; scripts/check-float-text runs all.
  TextCheck check;
  EXPECT_EQ(check.first_mismatch_in_bits(0x00000001, 0x4B7FFFFF, 331), "");
}

TEST(Fixed6, NegativeFloats) {
  TextCheck check;
  // Small negatives that round to zero keep their sign.
  EXPECT_EQ(check.first_mismatch_in_bits(0x80000000, 0xB5000000, 4099), "");
  EXPECT_EQ(check.first_mismatch_in_bits(0x80000000, 0xCB7FFFFF, 2053), "");
  EXPECT_EQ(check.first_mismatch_in_bits(0xCB800000, 0xFF7FFFFF, 1999), "");
}

TEST(Fixed6, NearRoundingTies) {
  // Floats x whose x * 10^6 lies within a few ulps of k + 0.5: the float
  // nearest (k + 0.5) / 10^6 and its neighbours, for every k below 10^5
  // and for k spread evenly over the magnitudes below 2^43 (x below about
  // 2^23, where the floats stop having a fraction).
  std::vector<float> values;
  auto add_tie = [&](double k) { add_with_neighbours(values, static_cast<float>((k + 0.5) / 1e6), 4); };
  for (int k = 0; k < 100'000; ++k) add_tie(k);
  Sequence random;
  for (int i = 0; i < 200'000; ++i) {
    double k = std::floor(std::exp2(static_cast<double>(random.next() >> 11) * 0x1p-53 * 43));
    add_tie(k);
  }
  TextCheck check;
  EXPECT_EQ(check.first_mismatch(values), "");
}

TEST(Fixed6, ExactRoundingTies) {
  // x * 10^6 = k + 0.5 exactly only for x an odd multiple of 2^-7 (the
  // denominator 2 * 10^6 = 2^7 * 5^6 loses its 5^6 only against the
  // numerator): 0.0078125 up to 131071.9921875. A stride over them, with
  // their neighbours.
  std::vector<float> values;
  for (uint32_t odd = 1; odd < (1u << 24); odd += 2 * 37) {
    add_with_neighbours(values, static_cast<float>(odd) * 0x1p-7f, 1);
  }
  TextCheck check;
  EXPECT_EQ(check.first_mismatch(values), "");
}

TEST(Fixed6, WhereTheTextChangesShape) {
  // 2^-21 is the smallest float that does not take the short path for
  // values that print as zero; 0.0000005 the first tie above zero. Then
  // every power of ten, where the integer part gains a digit, and 1, just
  // below which the decimals round up into the integer part.
  std::vector<float> values;
  for (float value : {0x1p-21f, 0x1p-20f, 5.0e-7f}) add_with_neighbours(values, value, 8);
  for (float power = 1.0f; power <= 1.0e7f; power *= 10.0f) add_with_neighbours(values, power, 8);
  add_with_neighbours(values, 8388608.0f, 8);  // 2^23: the last floats with a fraction below it
  for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
  TextCheck check;
  EXPECT_EQ(check.first_mismatch(values), "");
  EXPECT_EQ(check.text(0.99999994f), "1.000000");  // 1 - 2^-24
  EXPECT_EQ(check.text(-0.99999994f), "-1.000000");
}

TEST(Fixed6, PowersOfTwo) {
  // The edges of every exponent whose floats have both an integer part and
  // decimals, 2^-21 up to 2^23, of either sign: there the integer part's
  // digit count is decided by the exponent, and the floats just below a
  // power round up to it.
  std::vector<float> values;
  for (int exponent = -21; exponent <= 24; ++exponent) {
    add_with_neighbours(values, std::ldexp(1.0f, exponent), 8);
  }
  for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
  TextCheck check;
  EXPECT_EQ(check.first_mismatch(values), "");
}

TEST(Fixed6, Subnormals) {
  TextCheck check;
  EXPECT_EQ(check.first_mismatch_in_bits(0x00000001, 0x007FFFFF, 1021), "");
  EXPECT_EQ(check.first_mismatch({std::bit_cast<float>(0x00000001u), std::bit_cast<float>(0x007FFFFFu),
                                  std::bit_cast<float>(0x80000001u), std::bit_cast<float>(0x807FFFFFu),
                                  std::numeric_limits<float>::min()}),
            "");
}

TEST(Fixed6, LargeFloats) {
  TextCheck check;
  // Integers from 2^24 to FLT_MAX: a stride over every exponent, then each
  // power of two with its neighbours.
  EXPECT_EQ(check.first_mismatch_in_bits(0x4B800000, 0x7F7FFFFF, 1999), "");
  std::vector<float> values;
  for (int exponent = 24; exponent < 128; ++exponent) {
    add_with_neighbours(values, std::ldexp(1.0f, exponent), 2);
  }
  add_with_neighbours(values, kMax, 2);  // the neighbour above is infinity
  for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
  EXPECT_EQ(check.first_mismatch(values), "");
}

TEST(Fixed6, NotFinite) {
  TextCheck check;
  EXPECT_EQ(check.first_mismatch({kInfinity, -kInfinity}), "");
  // Quiet and signalling NaNs with and without payload, of either sign.
  for (uint32_t bits : {0x7FC00000u, 0x7FC00001u, 0x7F800001u, 0x7FFFFFFFu}) {
    EXPECT_EQ(check.first_mismatch({std::bit_cast<float>(bits), std::bit_cast<float>(bits | 0x80000000u)}), "");
  }
}

}  // namespace
}  // namespace torvanel::common
