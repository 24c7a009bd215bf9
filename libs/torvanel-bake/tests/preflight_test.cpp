/*
 * Compares check_dat_dir under ArchiveHashing::kConcurrent with the same call under kInTurn, on a
 * dat directory written by test_support::World with one landblock. On a good directory, the three
 * archive hashes must each equal sha256_file of their own file and match between the modes. On a
 * broken directory, both modes must fail with identical report text, so running the hashes
 * alongside opening the archives changes nothing a user sees.
 */
#include "torvanel/bake/preflight.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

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
  // Portal and cell differ, so a hash stored in the wrong field would show here even though the
  // modes agree.
  EXPECT_NE(concurrent->portal_hash, concurrent->cell_hash);
}

// The archives are opened and checked while they are hashed; what is found
// there is reported just as when the hashes come after.
TEST(ConcurrentPreflight, ReportsWhatOpeningFindsAsHashingInTurnDoes) {
  // Each case breaks the directory in one way: either in the World before it is written or in the
  // files after.
  struct Case {
    const char* name;
    std::function<void(test_support::World&)> edit_world;
    std::function<void(const std::filesystem::path&)> edit_dir;  // after writing
  };
  const Case cases[] = {
      {"a modder record in the cell archive",
       [](test_support::World& w) { w.cell[0x0AFFFFFF] = {1}; }, nullptr},
      {"a local archive that does not open", nullptr,
       [](const std::filesystem::path& dat) {
         // The local archive is truncated to five bytes, too short to open as an archive.
         std::ofstream(dat / "client_local_English.dat", std::ios::trunc).write("short", 5);
       }},
  };
  for (const Case& c : cases) {
    test_support::TempDir tmp;
    test_support::World world;
    world.add_landblock(0xA9B4);
    if (c.edit_world) c.edit_world(world);
    world.write(tmp.path());
    if (c.edit_dir) c.edit_dir(tmp.path());

    auto in_turn = check_dat_dir(tmp.path(), ArchiveHashing::kInTurn);
    auto concurrent = check_dat_dir(tmp.path(), ArchiveHashing::kConcurrent);
    ASSERT_FALSE(in_turn.has_value()) << c.name;
    ASSERT_FALSE(concurrent.has_value()) << c.name;
    // Comparing whole reports means the concurrent path must report the same failure as hashing in
    // turn, not whichever failure comes first on some thread.
    EXPECT_EQ(concurrent.error().report(), in_turn.error().report()) << c.name;
  }
}

}  // namespace
}  // namespace torvanel::bake
