/*
 * Tests of writing a landblock's placement lines and its SHA-256 sidecar into an output directory:
 * names and contents, replacement of earlier files, refusal of symbolic links, a missing
 * directory, and a full disk. The sidecar holds the lower-case hex digest of the lines file
 * followed by a newline. The full-disk cases mount a small tmpfs and are skipped when none can be
 * mounted.
 */
#include "torvanel/bake/landblock_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/temp_dir.hpp"
#include "torvanel/test_support/tmpfs.hpp"

namespace torvanel::bake {
namespace {

namespace fs = std::filesystem;
using brambolt::Placement;
using test_support::read_file;
using test_support::TempDir;

// The sidecar content expected for a landblock with no placements, whose lines file is empty.
constexpr std::string_view kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string line_of(const Placement& p) {
  std::string line;
  append_placement_line(line, p);
  return line;
}

class WriteLandblock : public ::testing::Test {
 protected:
  fs::path out() const { return tmp_.path(); }
  TempDir tmp_;
};

TEST_F(WriteLandblock, WritesTheLinesAndTheirHashUnderUpperCaseNames) {
  // Enough lines to pass through the buffer several times.
  std::vector<Placement> placements;
  std::string expected;
  for (uint32_t i = 0; i < 300; ++i) {
    // Every field varies with i, so no two lines are equal; the cell coordinates come from i mod 9
    // and i / 9 mod 9.
    Placement p{0x01000000 + i, i * 0.5f, 191.0f - i * 0.25f, -7.0f, 1, 0, 0, 0, 1, i % 9,
                i / 9 % 9,      i};
    placements.push_back(p);
    expected += line_of(p);
  }
  ASSERT_GT(expected.size(), 3 * 8192u);

  struct Case {
    uint16_t lb;
    std::vector<Placement> placements;
    std::string jsonl;
    std::string name;
  };
  const Case cases[] = {
      {0xA9B4, placements, expected, "0xA9B4.scenery.jsonl"},
      {0x0012, {}, "", "0x0012.scenery.jsonl"},
  };
  for (const Case& c : cases) {
    // The returned path is the lines file; its sidecar lies beside it with .sha256 appended.
    auto path = write_landblock(out(), c.lb, c.placements);
    ASSERT_TRUE(path.has_value()) << path.error().report();
    EXPECT_EQ(*path, out() / c.name);
    EXPECT_EQ(read_file(*path), c.jsonl) << c.name;
    auto hash = sha256_file(*path);
    ASSERT_TRUE(hash.has_value());
    // The sidecar is checked against a hash computed fresh from the written file, so it must match
    // the bytes on disk and not just the input.
    EXPECT_EQ(read_file(out() / (c.name + ".sha256")), *hash + "\n") << c.name;
  }
  EXPECT_EQ(read_file(out() / "0x0012.scenery.jsonl.sha256"), std::string(kEmptySha256) + "\n");
}

TEST_F(WriteLandblock, ReplacesEarlierFilesOfTheSameLandblock) {
  // The earlier files are larger than the new ones, so the empty results below show they were
  // truncated, not overwritten with an old tail left behind.
  tmp_.write_file("0x0001.scenery.jsonl", std::string(20000, 'x'));
  tmp_.write_file("0x0001.scenery.jsonl.sha256", std::string(100, 'y'));
  ASSERT_TRUE(write_landblock(out(), 0x0001, {}).has_value());
  EXPECT_EQ(read_file(out() / "0x0001.scenery.jsonl"), "");
  EXPECT_EQ(read_file(out() / "0x0001.scenery.jsonl.sha256"), std::string(kEmptySha256) + "\n");
}

// A symbolic link in the output directory under an output file's name is
// refused rather than followed: nothing outside the directory is written.
TEST_F(WriteLandblock, RefusesSymbolicLinksUnderItsFileNames) {
  const Placement p{0x01000001, 1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0};
  for (const char* name : {"0x0001.scenery.jsonl", "0x0001.scenery.jsonl.sha256"}) {
    // Both a link to an existing file and a dangling link must be refused.
    for (bool dangling : {false, true}) {
      TempDir dir;
      const fs::path out = dir.path() / "out";
      fs::create_directory(out);
      const fs::path victim = dir.path() / "victim";
      if (!dangling) dir.write_file("victim", "precious");
      fs::create_symlink(victim, out / name);

      auto result = write_landblock(out, 0x0001, std::vector{p});
      ASSERT_FALSE(result.has_value()) << name;
      // The error names the create of the link's own path, and its cause is ELOOP's text.
      EXPECT_EQ(result.error().report(),
                "Error: create " + (out / name).string() +
                    "\n\nCaused by:\n    Too many levels of symbolic links\n");
      // A dangling link's target must still not exist afterwards: nothing was created through the
      // link.
      EXPECT_EQ(fs::exists(victim), !dangling) << name;
      if (!dangling) {
        EXPECT_EQ(read_file(victim), "precious") << name;
      }
    }
  }
}

TEST_F(WriteLandblock, ReportsAFileThatCannotBeCreated) {
  const fs::path missing = out() / "missing";
  // The directory itself is missing, so the first file to be created, the lines file, fails.
  auto result = write_landblock(missing, 0xFFFF, {});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().report(), "Error: create " +
                                         (missing / "0xFFFF.scenery.jsonl").string() +
                                         "\n\nCaused by:\n    No such file or directory\n");
}

// A disk that fills up in the file or in its sidecar leaves the landblock
// without a sidecar: neither the earlier run's nor one cut short stands
// beside a file it does not match.
TEST_F(WriteLandblock, AFullDiskLeavesNoSidecarBesideTheFileItCutShort) {
  constexpr size_t kPage = 4096;
  struct Case {
    std::string what;
    size_t disk_pages;
    size_t file_size;
    bool earlier_sidecar;
  };
  // With two pages of disk a three-page file cannot fit. With one page the file fills the disk and
  // the 65-byte sidecar finds no room.
  const Case cases[] = {
      {"file cut short beside an earlier sidecar", 2, 3 * kPage, true},
      {"sidecar cut short", 1, kPage, false},
  };
  for (const Case& c : cases) {
    auto disk = test_support::Tmpfs::mount(out() / c.what, c.disk_pages * kPage);
    if (!disk) GTEST_SKIP() << "no tmpfs to fill: " << disk.error();
    if (c.earlier_sidecar) tmp_.write_file(c.what + "/0xA9B4.scenery.jsonl.sha256", "earlier\n");

    LandblockFile file{std::string(c.file_size, 'x'), ""};
    // The writer takes the lines and their digest as given in the LandblockFile.
    file.sha256 = sha256_hex(file.jsonl).value();
    auto written = LandblockWriter(disk->path()).write(0xA9B4, file);
    ASSERT_FALSE(written.has_value()) << c.what;
    EXPECT_EQ(written.error().report(), "Error: No space left on device\n") << c.what;
    const std::map<std::string, std::string> left = test_support::read_dir_files(disk->path());
    // Only the lines file may remain, whole or cut short, so it must be a prefix of the intended
    // text.
    ASSERT_EQ(left.size(), 1u) << c.what;
    auto kept = left.find("0xA9B4.scenery.jsonl");
    ASSERT_NE(kept, left.end()) << c.what;
    EXPECT_TRUE(file.jsonl.starts_with(kept->second)) << c.what;
  }
}

}  // namespace
}  // namespace torvanel::bake
