#include "torvanel/bake/preflight.hpp"

#include <gtest/gtest.h>

#include "torvanel/bake/sha256.hpp"
#include "torvanel/test_support/temp_dir.hpp"
#include "torvanel/test_support/world.hpp"

namespace torvanel::bake {
namespace {

// Hashing the archives on threads of their own gives each its own hash.
TEST(ConcurrentPreflight, GivesTheHashesOfHashingInTurn) {
  test_support::TempDir tmp;
  test_support::World world;
  world.add_landblock(0xA9B4);
  world.write(tmp.path());

  auto in_turn = check_dat_dir(tmp.path(), ArchiveHashing::kInTurn);
  auto concurrent = check_dat_dir(tmp.path(), ArchiveHashing::kConcurrent);
  ASSERT_TRUE(in_turn.has_value()) << in_turn.error().report();
  ASSERT_TRUE(concurrent.has_value()) << concurrent.error().report();
  EXPECT_EQ(concurrent->portal_hash, *sha256_file(tmp.path() / "client_portal.dat"));
  EXPECT_EQ(concurrent->cell_hash, *sha256_file(tmp.path() / "client_cell_1.dat"));
  EXPECT_EQ(concurrent->local_hash, *sha256_file(tmp.path() / "client_local_English.dat"));
  EXPECT_EQ(concurrent->portal_hash, in_turn->portal_hash);
  EXPECT_EQ(concurrent->cell_hash, in_turn->cell_hash);
  EXPECT_EQ(concurrent->local_hash, in_turn->local_hash);
  EXPECT_NE(concurrent->portal_hash, concurrent->cell_hash);
}

}  // namespace
}  // namespace torvanel::bake
