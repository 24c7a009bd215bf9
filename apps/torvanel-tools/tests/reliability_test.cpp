// Output that cannot be written ends the run with status 1 and the cause,
// keeps every file already written and writes no manifest.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "torvanel/test_support/bake_fixture.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using test_support::Ground;
using test_support::ProcessResult;
using test_support::read_dir_files;
using test_support::read_file;

using OutputFailure = test_support::BakeFixture;

TEST_F(OutputFailure, UnwritableOrLinkedOutputNamesEndTheRun) {
  world.add_landblock(0xA9B4);
  world.add_landblock(0xA9B5);
  const std::map<std::string, std::string> clean = clean_bake(world, "0xA9B4..0xA9B5");
  ASSERT_EQ(clean.size(), 6u);
  const std::vector<std::string> a9b4 = {"0xA9B4.scenery.jsonl", "0xA9B4.scenery.jsonl.sha256"};
  const std::vector<std::string> both = {"0xA9B4.scenery.jsonl", "0xA9B4.scenery.jsonl.sha256",
                                         "0xA9B5.scenery.jsonl", "0xA9B5.scenery.jsonl.sha256"};
  std::vector<std::string> indexed = both;
  indexed.push_back("bake-files.sha256");
  struct Case {
    std::string taken;  // the output name a directory or a link already has
    bool link;          // a symbolic link to a file outside the output directory
    std::string err;    // {} is the path of the name taken
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"0xA9B5.scenery.jsonl", false, "Error: create {}\n\nCaused by:\n    Is a directory\n", a9b4},
      {"0xA9B4.scenery.jsonl.sha256",
       false,
       "Error: create {}\n\nCaused by:\n    Is a directory\n",
       {"0xA9B4.scenery.jsonl"}},
      {"bake-files.sha256", false, "Error: write {}\n\nCaused by:\n    Is a directory\n", both},
      {"bake-source.sha256", false, "Error: write {}\n\nCaused by:\n    Is a directory\n",
       indexed},
      {"0xA9B5.scenery.jsonl", true,
       "Error: create {}\n\nCaused by:\n    Too many levels of symbolic links\n", a9b4},
      {"0xA9B4.scenery.jsonl.sha256",
       true,
       "Error: create {}\n\nCaused by:\n    Too many levels of symbolic links\n",
       {"0xA9B4.scenery.jsonl"}},
      {"bake-files.sha256", true,
       "Error: write {}\n\nCaused by:\n    Too many levels of symbolic links\n", both},
      {"bake-source.sha256", true,
       "Error: write {}\n\nCaused by:\n    Too many levels of symbolic links\n", indexed},
  };
  const fs::path victim = tmp.path() / "victim";
  for (const Case& c : cases) {
    const std::string shown = c.taken + (c.link ? " (link)" : " (directory)");
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    if (c.link) {
      tmp.write_file("victim", "precious");
      fs::create_symlink(victim, out_dir() / c.taken);
    } else {
      fs::create_directory(out_dir() / c.taken);
    }

    ProcessResult r = bake("0xA9B4..0xA9B5");
    EXPECT_EQ(r.exit_status, 1) << shown;
    EXPECT_EQ(r.err, fmt::format(fmt::runtime(c.err), (out_dir() / c.taken).string())) << shown;
    std::map<std::string, std::string> kept;
    for (const std::string& name : c.kept) kept[name] = clean.at(name);
    EXPECT_EQ(read_dir_files(out_dir()), kept) << shown;
    if (c.link) {
      EXPECT_EQ(read_file(victim), "precious") << shown;
    }
  }
}

TEST_F(OutputFailure, DiskFillingUpEndsTheRunKeepingEarlierFiles) {
  world.add_landblock(0xA9B4, Ground::Bare);  // an empty file
  world.add_landblock(0xA9B5);                // far more than the disk takes
  world.add_landblock(0xA9B6);
  const std::map<std::string, std::string> clean = clean_bake(world, "0xA9B4..0xA9B6");
  constexpr rlim_t kRoom = 4096;
  ASSERT_GT(clean.at("0xA9B5.scenery.jsonl").size(), 2 * 8192u);
  fs::create_directories(out_dir());
  tmp.write_file("out/bake-source.sha256", "an earlier run's manifest\n");

  auto spec = this->spec("0xA9B4..0xA9B6");
  // No file may grow beyond kRoom bytes; the write that would is refused.
  spec.in_child = [] {
    struct rlimit limit = {kRoom, kRoom};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
  };
  ProcessResult r = test_support::run_brambolt(spec);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Error: File too large\n");

  std::map<std::string, std::string> files = read_dir_files(out_dir());
  // The file being written when the disk filled up holds what fitted.
  const std::string partial = files["0xA9B5.scenery.jsonl"];
  EXPECT_EQ(partial, clean.at("0xA9B5.scenery.jsonl").substr(0, kRoom));
  files.erase("0xA9B5.scenery.jsonl");
  const std::map<std::string, std::string> expected = {
      {"0xA9B4.scenery.jsonl", ""},
      {"0xA9B4.scenery.jsonl.sha256", clean.at("0xA9B4.scenery.jsonl.sha256")},
  };
  // The earlier run's manifest is gone: it vouched for other files.
  EXPECT_EQ(files, expected);
}

// A file-size limit cuts the run short in a landblock's file, in its
// sidecar, in the run index or in the manifest, in an empty directory and over an earlier
// bake of other archives: what was written stays, but no sidecar is left
// that does not vouch for its file (neither the earlier run's nor one cut
// short), and no manifest (neither the earlier one nor one cut short).
TEST_F(OutputFailure, FileSizeLimitLeavesNoSidecarOrManifestThatDoesNotMatch) {
  const std::vector<uint16_t> landblocks = {0xA9B4, 0xA9B5, 0xA9B6};
  const std::string range = "0xA9B4..0xA9B6";
  test_support::World mixed;  // an empty file, then files far larger than the limits
  mixed.add_landblock(0xA9B4, Ground::Bare);
  mixed.add_landblock(0xA9B5);
  mixed.add_landblock(0xA9B6);
  test_support::World bare;  // empty files only: their sidecars are the first to grow
  for (uint16_t lb : landblocks) bare.add_landblock(lb, Ground::Bare);
  test_support::World earlier;  // other archives: a house in every landblock
  for (uint16_t lb : landblocks) {
    earlier.add_landblock(lb);
    earlier.add_house(lb);
  }
  const std::map<std::string, std::string> earlier_files = clean_bake(earlier, range, "earlier");
  const std::map<std::string, std::string> mixed_files = clean_bake(mixed, range, "mixed");
  const std::map<std::string, std::string> bare_files = clean_bake(bare, range, "bare");
  const std::string manifest = (out_dir() / "bake-source.sha256").string();
  const std::string index = (out_dir() / "bake-files.sha256").string();

  struct Case {
    std::string what;
    const test_support::World& world;
    const std::map<std::string, std::string>& fresh;
    rlim_t limit;
    size_t cut;         // the landblock being written when the run ends
    size_t cut_size;    // what its file holds then
    std::string err;
  };
  const Case cases[] = {
      {"landblock file", mixed, mixed_files, 4096, 1, 4096, "Error: File too large\n"},
      {"sidecar", bare, bare_files, 30, 0, 0, "Error: File too large\n"},
      // The index lists three files in 261 bytes; the manifest is longer.
      {"run index", bare, bare_files, 100, 3, 0,
       "Error: write " + index + "\n\nCaused by:\n    File too large\n"},
      {"manifest", bare, bare_files, 300, 3, 0,
       "Error: write " + manifest + "\n\nCaused by:\n    File too large\n"},
  };
  const std::map<std::string, std::string> nothing;
  for (const Case& c : cases) {
    for (const bool rebake : {false, true}) {
      const std::string shown = c.what + (rebake ? " (re-bake)" : " (empty directory)");
      fs::remove_all(out_dir());
      if (rebake) {
        fs::copy(tmp.path() / "earlier" / "out", out_dir());
      } else {
        fs::create_directories(out_dir());
      }
      const std::map<std::string, std::string>& before = rebake ? earlier_files : nothing;
      ASSERT_EQ(read_dir_files(out_dir()), before) << shown;

      test_support::ProcessSpec spec = spec_of(c.world, dat_dir(), range, out_dir());
      const rlim_t limit = c.limit;
      spec.in_child = [limit] {
        struct rlimit fsize = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        ::signal(SIGXFSZ, SIG_IGN);
      };
      ProcessResult r = test_support::run_brambolt(spec);
      EXPECT_EQ(r.exit_status, 1) << shown;
      EXPECT_EQ(r.err, c.err) << shown;

      const std::map<std::string, std::string> files = read_dir_files(out_dir());
      EXPECT_EQ(test_support::unmatched_sidecars(files), std::vector<std::string>{}) << shown;
      auto cut = test_support::cut_short_at(files, landblocks, c.fresh, before);
      ASSERT_TRUE(cut.has_value()) << shown << ": " << cut.error();
      EXPECT_EQ(*cut, c.cut) << shown;
      if (c.cut < landblocks.size()) {
        const std::string name = fmt::format("0x{:04X}.scenery.jsonl", landblocks[c.cut]);
        auto written = files.find(name);
        ASSERT_NE(written, files.end()) << shown;
        EXPECT_EQ(written->second.size(), c.cut_size) << shown;
      }
    }
  }
}

}  // namespace
}  // namespace torvanel::tools
