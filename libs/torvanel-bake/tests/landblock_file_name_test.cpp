/*
 * Round-trip and rejection test for landblock file names. Each id and both kinds are formatted and
 * parsed back to the same pair. Names with a lower-case hex id or a 0X prefix, three or five hex
 * digits, another suffix, a longer suffix, or none at all do not parse.
 */
#include "torvanel/bake/landblock_file_name.hpp"

#include <gtest/gtest.h>

namespace torvanel::bake {
namespace {

TEST(LandblockFileName, NamesTheTwoFilesOfALandblockAndNothingElse) {
  using Kind = LandblockFileKind;
  EXPECT_EQ(landblock_file_name(0xA9B4, Kind::Placements), "0xA9B4.scenery.jsonl");
  EXPECT_EQ(landblock_file_name(0x0012, Kind::Sidecar), "0x0012.scenery.jsonl.sha256");
  for (uint16_t lb : {0x0000, 0x00FF, 0xA9B4, 0xFFFF}) {
    for (Kind kind : {Kind::Placements, Kind::Sidecar}) {
      auto parsed = parse_landblock_file_name(landblock_file_name(lb, kind));
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(parsed->landblock, lb);
      EXPECT_EQ(parsed->kind, kind);
    }
  }
  for (const char* other : {"0xa9b4.scenery.jsonl", "0XA9B4.scenery.jsonl", "0xA9B.scenery.jsonl",
                            "0xA9B45.scenery.jsonl", "0xA9B4.scenery.json", "0xA9B4",
                            "0xA9B4.scenery.jsonl.tmp", "bake-source.sha256", ""}) {
    EXPECT_FALSE(parse_landblock_file_name(other).has_value()) << other;
  }
}

}  // namespace
}  // namespace torvanel::bake
