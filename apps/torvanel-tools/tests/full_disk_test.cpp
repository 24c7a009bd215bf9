// A bake into a file system that fills up: a real tmpfs, mounted for the
// test (root only; elsewhere the tests skip). The run ends with status 1
// and the system's error, keeps what it wrote, writes no manifest, and no
// sidecar is left that does not vouch for its file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/tmpfs.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using test_support::Ground;
using test_support::ProcessResult;
using test_support::read_dir_files;
using test_support::Tmpfs;

constexpr uint64_t kPage = 4096;  // tmpfs gives each file whole pages

// The pages the files take on a tmpfs.
uint64_t pages(const std::map<std::string, std::string>& files) {
  uint64_t n = 0;
  for (const auto& [name, text] : files) n += (text.size() + kPage - 1) / kPage;
  return n;
}

class FullDisk : public test_support::BakeFixture {
 protected:
  // 16 landblocks, two of them bare (empty files), the others about
  // 30 KB each.
  FullDisk() {
    for (uint16_t x = 0xA9; x <= 0xB0; ++x) {
      for (uint16_t y = 0xB4; y <= 0xB5; ++y) {
        const uint16_t lb = static_cast<uint16_t>(x << 8 | y);
        landblocks.push_back(lb);
        world.add_landblock(lb, ground(lb));
      }
    }
  }

  static Ground ground(uint16_t lb) {
    return lb == 0xABB5 || lb == 0xAEB4 ? Ground::Bare : Ground::Scenery;
  }

  fs::path disk() const { return tmp.path() / "disk"; }
  fs::path out() const { return disk() / "out"; }

  const std::string range = "0xA9B4..0xB0B5";
  std::vector<uint16_t> landblocks;  // in list order
};

TEST_F(FullDisk, FillingUpAnEmptyDirectoryKeepsOnlyFilesTheirSidecarsVouchFor) {
  const std::map<std::string, std::string> fresh = clean_bake(world, range);
  auto tmpfs = Tmpfs::mount(disk(), pages(fresh) / 2 * kPage);
  if (!tmpfs) GTEST_SKIP() << "no tmpfs to fill: " << tmpfs.error();

  ProcessResult r = test_support::run_brambolt(spec_of(world, dat_dir(), range, out()));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Error: No space left on device\n");

  const std::map<std::string, std::string> files = read_dir_files(out());
  EXPECT_EQ(test_support::unmatched_sidecars(files), std::vector<std::string>{});
  auto cut = test_support::cut_short_at(files, landblocks, fresh, {});
  ASSERT_TRUE(cut.has_value()) << cut.error();
  EXPECT_GT(*cut, 0u);
  EXPECT_LT(*cut, landblocks.size());
}

// Every landblock of the list has the earlier run's two files when the
// disk fills up, so wherever it does, an earlier sidecar stands beside the
// file being written.
TEST_F(FullDisk, FillingUpOverAnEarlierBakeOfOtherArchivesLeavesNoStaleSidecar) {
  test_support::World earlier;  // a house in every landblock: fewer objects
  for (uint16_t lb : landblocks) {
    earlier.add_landblock(lb, ground(lb));
    earlier.add_house(lb);
  }
  const std::map<std::string, std::string> fresh = clean_bake(world, range);
  auto tmpfs = Tmpfs::mount(disk(), 4 * pages(fresh) * kPage);
  if (!tmpfs) GTEST_SKIP() << "no tmpfs to fill: " << tmpfs.error();
  ProcessResult first = test_support::run_brambolt(
      spec_of(earlier, tmp.path() / "earlier-dat", range, out()));
  ASSERT_EQ(first.exit_status, 0) << first.err;
  const std::map<std::string, std::string> before = read_dir_files(out());
  // The earlier bake fills the disk; the new one has only the pages of the
  // manifest and index it removes, and needs more.
  const uint64_t used = tmpfs->used_bytes();
  ASSERT_EQ(used, pages(before) * kPage);
  ASSERT_GT(pages(fresh) * kPage, used);
  ASSERT_TRUE(tmpfs->resize(used).has_value());

  ProcessResult r = test_support::run_brambolt(spec_of(world, dat_dir(), range, out()));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Error: No space left on device\n");

  const std::map<std::string, std::string> files = read_dir_files(out());
  EXPECT_EQ(test_support::unmatched_sidecars(files), std::vector<std::string>{});
  auto cut = test_support::cut_short_at(files, landblocks, fresh, before);
  ASSERT_TRUE(cut.has_value()) << cut.error();
  EXPECT_LT(*cut, landblocks.size());
}

// Bare landblocks: empty files and a page per sidecar. With a page for
// each sidecar and none for the index, the index's write is what fails;
// with one more page, the manifest's. Neither is left behind cut short.
TEST_F(FullDisk, FillingUpAtTheIndexOrManifestLeavesNoManifest) {
  world = test_support::World();
  for (uint16_t lb : landblocks) world.add_landblock(lb, Ground::Bare);
  const std::map<std::string, std::string> fresh = clean_bake(world, range);
  for (const std::string_view failing : {"bake-files.sha256", "bake-source.sha256"}) {
    const uint64_t pages = landblocks.size() + (failing == "bake-source.sha256" ? 1 : 0);
    auto tmpfs = Tmpfs::mount(disk(), pages * kPage);
    if (!tmpfs) GTEST_SKIP() << "no tmpfs to fill: " << tmpfs.error();

    ProcessResult r = test_support::run_brambolt(spec_of(world, dat_dir(), range, out()));
    EXPECT_EQ(r.exit_status, 1) << failing;
    EXPECT_EQ(r.err, "Error: write " + (out() / failing).string() +
                         "\n\nCaused by:\n    No space left on device\n");

    const std::map<std::string, std::string> files = read_dir_files(out());
    EXPECT_FALSE(files.contains("bake-source.sha256")) << failing;
    auto cut = test_support::cut_short_at(files, landblocks, fresh, {});
    ASSERT_TRUE(cut.has_value()) << failing << ": " << cut.error();
    EXPECT_EQ(*cut, landblocks.size()) << failing;
  }
}

}  // namespace
}  // namespace torvanel::tools
