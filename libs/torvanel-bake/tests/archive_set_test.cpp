/*
 * Table test of is_modder_allocated: ids with top byte 0x01 through 0x78 and second byte 0xFF are
 * accepted, while a top byte of 0x00 or above 0x78, or any other second byte, is refused.
 */
#include "torvanel/bake/archive_set.hpp"

#include <gtest/gtest.h>

namespace torvanel::bake {
namespace {

TEST(IsModderAllocated, TypesOneToSeventyEightWithSecondByteFF) {
  struct Case {
    uint32_t id;
    bool modder;
  };
  const Case cases[] = {
      {0x01FF0000, true},  {0x01FFFFFF, true},  {0x06FF0010, true},  {0x78FFFFFF, true},
      {0x0AFFFFFF, true},  {0x00FF1234, false}, {0x79FF0000, false}, {0xFFFF0000, false},
      {0x01FE0000, false}, {0x0100FFFF, false}, {0x13000000, false}, {0x78FEFFFF, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_modder_allocated(c.id), c.modder) << std::hex << c.id;
  }
}

}  // namespace
}  // namespace torvanel::bake
