// However many workers bake, the run writes what one thread writes: the
// same files, the same log lines in the same order, the same status, and on
// a failure the same files left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "torvanel/test_support/bake_fixture.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using test_support::buildings_id;
using test_support::mask_log_times;
using test_support::ProcessResult;
using test_support::read_dir_files;
using test_support::terrain_id;

struct Outcome {
  int status;
  std::string err;  // log times masked
  std::map<std::string, std::string> files;
};

class Jobs : public test_support::BakeFixture {
 protected:
  // A list of 70 landblocks: most planted, some bare, some with a house,
  // one whose static-object record does not decode, some without terrain
  // (skipped), and some listed twice.
  std::string build_world() {
    std::string ids;
    for (uint16_t i = 0; i < 60; ++i) {
      const uint16_t lb = static_cast<uint16_t>(0x4000 + (i / 8) * 0x100 + i % 8);
      if (i % 11 != 5) {  // every eleventh has no terrain record
        world.add_landblock(lb, i % 7 == 3 ? test_support::Ground::Bare
                                           : test_support::Ground::Scenery);
      }
      if (i % 9 == 2) world.add_house(lb);
      ids += fmt::format("0x{:04X}\n", lb);
      if (i % 6 == 4) ids += fmt::format("0x{:04X}\n", lb);  // listed twice
    }
    world.add_house(0x4101);
    world.cell.at(buildings_id(0x4101)).resize(20);  // a warning, not an error
    return ids;
  }

  Outcome run(const std::string& landblocks, const std::string& jobs) const {
    const fs::path out = tmp.path() / ("out-" + jobs);
    auto spec = test_support::brambolt_spec({"--dat-dir", dat_dir().string(), "--landblocks",
                                             landblocks, "--out", out.string(), "--verbose",
                                             "--jobs", jobs});
    spec.env.emplace_back("SPDLOG_LEVEL", "brambolt=debug");
    ProcessResult r = test_support::run_brambolt(spec);
    // The output directory is named in the log lines.
    std::string err = mask_log_times(r.err);
    for (size_t at; (at = err.find(out.string())) != std::string::npos;) {
      err.replace(at, out.string().size(), "<out>");
    }
    return {r.exit_status, err, read_dir_files(out)};
  }
};

TEST_F(Jobs, EveryWorkerCountWritesWhatOneThreadWrites) {
  const std::string landblocks = list_file("ids", build_world());
  world.write(dat_dir());

  const Outcome sequential = run(landblocks, "1");
  ASSERT_EQ(sequential.status, 0) << sequential.err;
  // The world does what it is meant to: skips, a warning, progress lines,
  // files for the landblocks with terrain.
  EXPECT_NE(sequential.err.find("not in cell.dat — skipping"), std::string::npos);
  EXPECT_NE(sequential.err.find("LandblockInfo 0x4101FFFE parse failed"), std::string::npos);
  EXPECT_NE(sequential.err.find("progress: 50/"), std::string::npos);
  EXPECT_EQ(sequential.files.size(), 2 * 55 + 2);  // and the run index and the manifest

  for (const char* jobs : {"2", "8"}) {
    const Outcome parallel = run(landblocks, jobs);
    EXPECT_EQ(parallel.status, sequential.status) << jobs;
    EXPECT_EQ(parallel.err, sequential.err) << jobs;
    EXPECT_EQ(parallel.files, sequential.files) << jobs;
  }
}

TEST_F(Jobs, AFailureInTheMiddleLeavesWhatOneThreadLeaves) {
  const std::string landblocks = list_file("ids", build_world());
  // A terrain record in the middle of the list does not decode.
  world.cell.at(terrain_id(0x4404)).resize(100);
  world.write(dat_dir());

  const Outcome sequential = run(landblocks, "1");
  ASSERT_EQ(sequential.status, 1) << sequential.err;
  EXPECT_NE(sequential.err.find("Error: parse CellLandblock 0x4404FFFF"), std::string::npos);
  // Only landblocks listed before the failing one have files; no manifest.
  EXPECT_FALSE(sequential.files.contains("bake-source.sha256"));
  EXPECT_TRUE(sequential.files.contains("0x4403.scenery.jsonl"));
  EXPECT_FALSE(sequential.files.contains("0x4405.scenery.jsonl"));
  EXPECT_FALSE(sequential.files.contains("0x4404.scenery.jsonl"));

  for (const char* jobs : {"2", "8"}) {
    const Outcome parallel = run(landblocks, jobs);
    EXPECT_EQ(parallel.status, sequential.status) << jobs;
    EXPECT_EQ(parallel.err, sequential.err) << jobs;
    EXPECT_EQ(parallel.files, sequential.files) << jobs;
  }
}

}  // namespace
}  // namespace torvanel::tools
