#include "torvanel/bake/number_text.hpp"

#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace torvanel::bake {
namespace {

std::string hex8(uint32_t value) {
  char text[kHex8Chars];
  return std::string(text, write_hex8(text, value));
}

// Every digit value in every place, so that a nibble misplaced, or a digit
// on the wrong side of 9 and A, shows; then mixed ids.
TEST(NumberText, Hex8IsEveryDigitInItsPlace) {
  for (uint32_t digit = 0; digit < 16; ++digit) {
    for (int place = 0; place < 8; ++place) {
      const uint32_t value = digit << (4 * place);
      EXPECT_EQ(hex8(value), fmt::format("{:08X}", value)) << digit << " at " << place;
    }
  }
  for (uint32_t value : {0x0100020Cu, 0x89ABCDEFu, 0xFEDCBA98u, 0x9A9A9A9Au, 0xA9A9A9A9u, 0xFFFFFFFFu}) {
    EXPECT_EQ(hex8(value), fmt::format("{:08X}", value));
  }
  std::string text = "0x";
  append_hex8(text, 0x0200ABCD);
  EXPECT_EQ(text, "0x0200ABCD");
}

// Single digits take a short way; every length of number prints whole.
TEST(NumberText, DecimalsOfEveryLength) {
  for (uint32_t value : {0u, 1u, 9u, 10u, 11u, 99u, 100u, 65535u, 1000000000u, 4294967295u}) {
    char text[kDecimalMaxChars];
    EXPECT_EQ(std::string(text, write_decimal(text, value)), std::to_string(value));
  }
}

}  // namespace
}  // namespace torvanel::bake
