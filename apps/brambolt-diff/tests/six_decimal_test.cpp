/*
 * Checks SixDecimal, the fixed-point number with six decimals that brambolt-diff uses for float
 * texts and tolerances. distance must give the exact absolute difference of two six-decimal texts
 * through borrows, carries, differing signs and very large magnitudes. parse must take only plain
 * unsigned decimals and drop digits past the sixth. Comparisons must follow the numeric value, not
 * the characters.
 */
#include "six_decimal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace torvanel::diff {
namespace {

TEST(SixDecimal, DistanceIsExactBetweenAnyTwoFloatTexts) {
  struct Case {
    const char* a;
    const char* b;
    const char* distance;
  };
  const Case cases[] = {
      {"12.500000", "12.500000", "0.000000"},
      {"12.500000", "12.500100", "0.000100"},
      {"12.500100", "12.500000", "0.000100"},
      {"99.999999", "100.000001", "0.000002"},   // borrows across the point
      {"100.000000", "0.000001", "99.999999"},  // borrows through every digit
      {"-0.250000", "0.250000", "0.500000"},    // signs differ: the magnitudes add
      {"-1.000000", "-3.500000", "2.500000"},
      {"-0.000000", "0.000000", "0.000000"},
      {"0.999999", "-0.000001", "1.000000"},  // a carry into a new digit
      {"340282346638528859811704183484516925440.000000", "-340282346638528859811704183484516925440.000000",
       "680564693277057719623408366969033850880.000000"},
  };
  // The last pair shows that opposite signs add their magnitudes exactly, even for very large
  // ones.
  for (const Case& c : cases) {
    EXPECT_EQ(SixDecimal::distance(c.a, c.b).text(), c.distance) << c.a << " " << c.b;
  }
}

TEST(SixDecimal, ToleranceParsesPlainDecimalsOnly) {
  struct Case {
    const char* text;
    const char* value;  // nullptr: refused
  };
  const Case cases[] = {
      {"0", "0.000000"},
      {"0.0001", "0.000100"},
      {"0.00000199", "0.000001"},  // past the sixth decimal: dropped
      {"007.5", "7.500000"},
      {"123456789012345678901234567890", "123456789012345678901234567890.000000"},
      {"", nullptr},
      {".5", nullptr},
      {"5.", nullptr},
      {"-0.1", nullptr},
      {"+0.1", nullptr},
      {"1e-6", nullptr},
      {"0.1 ", nullptr},
      {"0,1", nullptr},
      {"inf", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<SixDecimal> parsed = SixDecimal::parse(c.text);
    // A null expected value marks text that parse must refuse.
    if (c.value == nullptr) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(parsed->text(), c.value);
    }
  }
}

TEST(SixDecimal, OrdersByValueNotByText) {
  const SixDecimal tolerance = *SixDecimal::parse("0.0001");
  EXPECT_LE(SixDecimal::distance("1.000000", "1.000100"), tolerance);
  EXPECT_GT(SixDecimal::distance("1.000000", "1.000101"), tolerance);
  // As text, "10.000000" sorts before "9.999999", yet its distance from zero is the larger.
  EXPECT_GT(SixDecimal::distance("0.000000", "10.000000"), SixDecimal::distance("0.000000", "9.999999"));
  EXPECT_EQ(SixDecimal::distance("5.000000", "5.000000"), SixDecimal());
  // Fewer than six decimals still parse, and zero equals a default-constructed SixDecimal, the
  // same value as the distance between two equal texts.
  EXPECT_EQ(*SixDecimal::parse("0.000"), SixDecimal());
}

}  // namespace
}  // namespace torvanel::diff
