// A re-bake killed at random moments over a complete earlier bake: after
// every kill the directory verifies clean as exactly one whole bake, or the
// verifier calls it incomplete and names every unfinished placement file.
// Real processes throughout: the bake is SIGKILLed, the verifier is the
// executable users run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "torvanel/bake/sha256.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/temp_dir.hpp"
#include "torvanel/test_support/world.hpp"

namespace torvanel::verify {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::ProcessSpec;
using test_support::read_dir_files;
using test_support::read_file;

using Files = std::map<std::string, std::string>;

constexpr const char* kManifest = "bake-source.sha256";
// 16 landblocks; 0xACB7 has no terrain record in either world: skipped.
constexpr const char* kLandblocks = "0xA9B4..0xACB7";

// Every file under `dir` by its path relative to it, with its contents;
// directories as entries of their own.
Files read_tree(const fs::path& dir) {
  Files tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    tree[name] = entry.is_directory() ? "<directory>" : read_file(entry.path());
  }
  return tree;
}

// The file name before the first colon of each problem line the verifier
// printed; its summary line and notes are not problems.
std::set<std::string> named_files(const std::string& out) {
  std::set<std::string> named;
  size_t begin = 0;
  for (size_t end; (end = out.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string line = out.substr(begin, end - begin);
    if (line.starts_with("verified ") || line.starts_with("note: ")) continue;
    named.insert(line.substr(0, line.find(':')));
  }
  return named;
}

// The placement files of `files` whose sidecar is missing or does not hold
// the file's SHA-256: the ones a cut-short bake left unfinished.
std::set<std::string> unfinished(const Files& files) {
  std::set<std::string> names;
  for (const auto& [name, contents] : files) {
    if (!name.ends_with(".scenery.jsonl")) continue;
    auto sidecar = files.find(name + ".sha256");
    if (sidecar == files.end() || sidecar->second != bake::sha256_hex(contents).value() + "\n") {
      names.insert(name);
    }
  }
  return names;
}

class CrashLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two worlds over the same landblocks; the new one has a house in
    // every landblock, which keeps objects out of its middle.
    test_support::World old_world, new_world;
    for (uint16_t column = 0xA9; column <= 0xAC; ++column) {
      for (uint16_t row = 0xB4; row <= 0xB7; ++row) {
        const uint16_t lb = static_cast<uint16_t>(column << 8 | row);
        if (lb == 0xACB7) continue;
        old_world.add_landblock(lb);
        new_world.add_landblock(lb);
        new_world.add_house(lb);
      }
    }
    old_world.write(old_dat());
    new_world.write(new_dat());
    tmp.write_file("sibling.txt", "not the bake's\n");
    fs::create_directory(tmp.path() / "sibling");
    tmp.write_file("sibling/file", "not the bake's either\n");
  }

  fs::path old_dat() const { return tmp.path() / "old-dat"; }
  fs::path new_dat() const { return tmp.path() / "new-dat"; }
  fs::path out() const { return tmp.path() / "out"; }

  ProcessSpec bake_run(const fs::path& dat) const {
    return test_support::brambolt_spec({"--dat-dir", dat.string(), "--landblocks", kLandblocks,
                                        "--out", out().string(), "--jobs", "2", "--throttle-ms",
                                        "4"});
  }

  ProcessResult verify(const fs::path& dat) const {
    return test_support::run_program(BRAMBOLT_VERIFY_EXE,
                                     {"--out", out().string(), "--dat-dir", dat.string()});
  }

  // Replaces everything in out() by `files`.
  void restore(const Files& files) const {
    fs::remove_all(out());
    fs::create_directory(out());
    for (const auto& [name, contents] : files) tmp.write_file("out/" + name, contents);
  }

  test_support::TempDir tmp;
};

TEST_F(CrashLoop, AKilledRebakeNeverLeavesAMixedDirectoryThatVerifiesClean) {
  const auto started = std::chrono::steady_clock::now();
  ProcessResult baked = test_support::run_brambolt(bake_run(new_dat()));
  const auto full_run = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(baked.exit_status, 0) << baked.err;
  const Files new_files = read_dir_files(out());
  fs::remove_all(out());
  baked = test_support::run_brambolt(bake_run(old_dat()));
  ASSERT_EQ(baked.exit_status, 0) << baked.err;
  const Files old_files = read_dir_files(out());
  // 15 landblocks of two files each, the index and the manifest.
  ASSERT_EQ(old_files.size(), 32u);
  ASSERT_EQ(new_files.size(), 32u);
  size_t differing = 0;
  for (const auto& [name, contents] : old_files) differing += new_files.at(name) != contents;
  ASSERT_EQ(differing, 32u);  // the houses change every landblock's placements
  ASSERT_EQ(verify(old_dat()).exit_status, 0);
  const Files outside = [&] {
    Files tree = read_tree(tmp.path());
    std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with("out"); });
    return tree;
  }();

  // Kills land anywhere from the start of the process to a little past a
  // whole run's time, so that some find the directory as it was, most find
  // it half rewritten, and some find the run done.
  const int64_t span =
      std::chrono::duration_cast<std::chrono::milliseconds>(full_run).count() * 11 / 10 + 1;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int64_t> delay(0, span);
  std::map<std::string, int> outcomes;
  for (int iteration = 0; iteration < 30; ++iteration) {
    restore(old_files);
    ProcessSpec killed = bake_run(new_dat());
    killed.timeout = std::chrono::milliseconds(delay(random));
    SCOPED_TRACE(testing::Message() << "iteration " << iteration << ", killed after "
                                    << killed.timeout.count() << " ms");
    auto run = test_support::run_process(killed);
    ASSERT_TRUE(run.has_value()) << run.error();

    const Files left = read_dir_files(out());
    const ProcessResult as_old = verify(old_dat());
    const ProcessResult as_new = verify(new_dat());
    // A directory verifies clean as a bake only when it is that bake.
    if (as_old.exit_status == 0) {
      EXPECT_EQ(left, old_files) << as_old.out;
    }
    if (as_new.exit_status == 0) {
      EXPECT_EQ(left, new_files) << as_new.out;
    }

    if (left == old_files) {
      ++outcomes["as it was"];
      EXPECT_EQ(as_old.exit_status, 0) << as_old.out;
    } else if (left == new_files) {
      ++outcomes["rebaked"];
      EXPECT_EQ(as_new.exit_status, 0) << as_new.out;
    } else if (!left.contains(kManifest)) {
      ++outcomes["incomplete"];
      EXPECT_EQ(as_old.exit_status, 1);
      EXPECT_EQ(as_new.exit_status, 1);
      // Incomplete, and every unfinished placement file named (by itself or
      // by its sidecar); nothing else.
      EXPECT_TRUE(as_old.out.starts_with(std::string(kManifest) +
                                         ": missing: this directory holds no complete run\n"))
          << as_old.out;
      std::set<std::string> expected{kManifest};
      const std::set<std::string> named = named_files(as_old.out);
      for (const std::string& name : unfinished(left)) {
        expected.insert(named.contains(name + ".sha256") ? name + ".sha256" : name);
      }
      EXPECT_EQ(named, expected) << as_old.out;
      EXPECT_EQ(named_files(as_new.out), expected) << as_new.out;
    } else {
      // Killed while the manifest itself was being written: everything
      // else is the new bake's, the manifest a cut copy of its own.
      ++outcomes["manifest cut"];
      Files others = left;
      others.erase(kManifest);
      Files new_others = new_files;
      new_others.erase(kManifest);
      EXPECT_EQ(others, new_others);
      EXPECT_TRUE(new_files.at(kManifest).starts_with(left.at(kManifest))) << left.at(kManifest);
      EXPECT_EQ(as_old.exit_status, 1);
      EXPECT_EQ(as_new.exit_status, 1);
      EXPECT_TRUE(named_files(as_new.out).contains(kManifest)) << as_new.out;
    }
  }
  EXPECT_GT(outcomes["incomplete"], 0);
  std::string seen;
  for (const auto& [outcome, count] : outcomes) seen += outcome + ": " + std::to_string(count) + "; ";
  RecordProperty("outcomes", seen);

  // A run to its end repairs whatever the last kill left.
  baked = test_support::run_brambolt(bake_run(new_dat()));
  ASSERT_EQ(baked.exit_status, 0) << baked.err;
  const ProcessResult repaired = verify(new_dat());
  EXPECT_EQ(repaired.exit_status, 0) << repaired.out;
  EXPECT_EQ(read_dir_files(out()), new_files);

  // Nothing outside --out was touched: the archives and the siblings.
  Files after = read_tree(tmp.path());
  std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("out"); });
  EXPECT_EQ(after, outside);
}

}  // namespace
}  // namespace torvanel::verify
