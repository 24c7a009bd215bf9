// Two real bakes into one output directory at once: the one that holds it
// bakes on as if alone; the other ends at once, touching nothing. The lock
// goes with its holder, however that ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "torvanel/test_support/bake_fixture.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using test_support::RunningProcess;
using test_support::eventually;
using test_support::ProcessResult;
using test_support::read_dir_files;
using test_support::read_file;

class ConcurrentBakes : public test_support::BakeFixture {
 protected:
  ConcurrentBakes() {
    for (uint16_t lb : {0xA9B4, 0xA9B5, 0xA9B6, 0xA9B7}) {
      world.add_landblock(lb);
      earlier.add_landblock(lb);
      earlier.add_house(lb);
    }
    earlier.add_landblock(0xA9B8);
  }

  // Bakes the earlier world into out_dir(): its files and manifest are
  // there before the bakes under test start.
  std::map<std::string, std::string> earlier_bake() const {
    ProcessResult r =
        test_support::run_brambolt(spec_of(earlier, earlier_dat(), range, out_dir()));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return read_dir_files(out_dir());
  }

  // The holder: a bake of the world that sleeps `throttle_ms` after each
  // landblock.
  RunningProcess start_holder(const std::string& throttle_ms) const {
    auto child = test_support::start_process(spec(range, {"--throttle-ms", throttle_ms}));
    EXPECT_TRUE(child.has_value()) << child.error();
    return std::move(child).value();
  }

  // Waits until the holder has written its first landblock's sidecar: it
  // has taken the directory, and removed the earlier manifest.
  bool holder_has_begun(const std::map<std::string, std::string>& clean) const {
    const std::string first = "0xA9B4.scenery.jsonl.sha256";
    return eventually([&] { return read_file(out_dir() / first) == clean.at(first); });
  }

  // The intruder: a bake of the earlier world with one landblock more,
  // which would show whatever it wrote.
  ProcessResult intrude() const {
    return test_support::run_brambolt(
        spec_of(earlier, earlier_dat(), "0xA9B4..0xA9B8", out_dir()));
  }

  std::string refusal() const {
    return "Error: --out `" + out_dir().string() + "` is in use by another bake\n";
  }

  fs::path earlier_dat() const { return tmp.path() / "earlier-dat"; }

  const std::string range = "0xA9B4..0xA9B7";
  test_support::World earlier;  // other archives: a house in every landblock
};

TEST_F(ConcurrentBakes, TheSecondIsRefusedAndTheFirstBakesAsIfAlone) {
  const std::map<std::string, std::string> clean = clean_bake(world, range);
  earlier_bake();
  // Long enough a pause after each landblock for the second bake to run
  // its course while the first holds the directory.
  RunningProcess holder = start_holder("1500");
  ASSERT_TRUE(holder_has_begun(clean));

  ProcessResult refused = intrude();
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, refusal());
  // Nothing of the second bake: no file of its extra landblock; the first
  // has not written its manifest yet (so the second ended while the first
  // held the directory) and the second wrote none.
  EXPECT_FALSE(fs::exists(fs::symlink_status(out_dir() / "0xA9B8.scenery.jsonl")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(out_dir() / "0xA9B8.scenery.jsonl.sha256")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(out_dir() / "bake-source.sha256")));

  ProcessResult r = holder.finish();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(read_dir_files(out_dir()), clean);
}

TEST_F(ConcurrentBakes, AKilledHoldersLockGoesWithIt) {
  const std::map<std::string, std::string> clean = clean_bake(world, range);
  const std::map<std::string, std::string> before = earlier_bake();
  RunningProcess holder = start_holder("600000");
  ASSERT_TRUE(holder_has_begun(clean));
  ProcessResult refused = intrude();
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, refusal());

  ASSERT_EQ(::kill(holder.pid(), SIGKILL), 0);
  EXPECT_EQ(holder.finish().term_signal, SIGKILL);
  // What the killed bake wrote stays; the earlier run's other files too;
  // no manifest vouches for the mixture.
  std::map<std::string, std::string> left = before;
  left.erase("bake-source.sha256");
  left.erase("bake-files.sha256");
  for (const std::string name : {"0xA9B4.scenery.jsonl", "0xA9B4.scenery.jsonl.sha256"}) {
    left[name] = clean.at(name);
  }
  EXPECT_EQ(read_dir_files(out_dir()), left);

  ProcessResult after = bake(range);
  EXPECT_EQ(after.exit_status, 0) << after.err;
  EXPECT_EQ(read_dir_files(out_dir()), clean);
}

}  // namespace
}  // namespace torvanel::tools
