// SIGINT and SIGTERM stop a bake between two landblocks: every file left
// is whole and vouched for by its sidecar, no manifest claims a complete
// run, and the status tells which signal it was.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "torvanel/bake/sha256.hpp"
#include "torvanel/test_support/bake_fixture.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using test_support::mask_log_times;
using test_support::ProcessResult;
using test_support::eventually;
using test_support::read_dir_files;
using test_support::RunningProcess;

constexpr std::string_view kManifest = "bake-source.sha256";
constexpr std::string_view kEarlierManifest = "an earlier run's manifest\n";

size_t placement_files(const fs::path& out) {
  size_t n = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().filename().string().ends_with(".scenery.jsonl")) ++n;
  }
  return n;
}

class Interrupt : public test_support::BakeFixture {
 protected:
  // `distinct` planted landblocks, listed again and again until the list
  // is `listed` long; with `skip`, the third (0x5200) has no terrain and is
  // skipped.
  std::string build_world(size_t distinct, size_t listed, bool skip = true) {
    std::string ids;
    for (size_t i = 0; i < listed; ++i) {
      const auto lb = static_cast<uint16_t>(0x5000 + (i % distinct) * 0x100);
      if (i < distinct && !(skip && i == 2)) world.add_landblock(lb);
      ids += fmt::format("0x{:04X}\n", lb);
    }
    return list_file("ids", ids);
  }

  RunningProcess start(const std::string& landblocks, std::vector<std::string> extra) {
    fs::create_directories(out_dir());
    tmp.write_file("out/bake-source.sha256", kEarlierManifest);
    auto started = test_support::start_process(spec(landblocks, std::move(extra)));
    EXPECT_TRUE(started.has_value()) << started.error();
    return std::move(*started);
  }

  // Every placement file has its sidecar, holding the file's SHA-256, and
  // every sidecar its placement file; no manifest.
  void expect_files_vouched_for() const {
    const std::map<std::string, std::string> files = read_dir_files(out_dir());
    EXPECT_FALSE(files.contains(std::string(kManifest)));
    for (const auto& [name, bytes] : files) {
      if (name.ends_with(".scenery.jsonl")) {
        auto hash = bake::sha256_file(out_dir() / name);
        ASSERT_TRUE(hash.has_value()) << name;
        const auto sidecar = files.find(name + ".sha256");
        ASSERT_NE(sidecar, files.end()) << name;
        EXPECT_EQ(sidecar->second, *hash + "\n") << name;
      } else if (name.ends_with(".scenery.jsonl.sha256")) {
        EXPECT_TRUE(files.contains(name.substr(0, name.size() - 7))) << name;
      }
    }
  }
};

// Parses "Error: interrupted after {} of {} landblocks\n", the whole text.
std::optional<std::pair<uint64_t, uint64_t>> interrupted_counts(const std::string& text) {
  unsigned long long finished = 0, listed = 0;
  int end = 0;
  if (std::sscanf(text.c_str(), "Error: interrupted after %llu of %llu landblocks\n%n",
                  &finished, &listed, &end) != 2 ||
      static_cast<size_t>(end) != text.size() || !text.ends_with(" landblocks\n")) {
    return std::nullopt;
  }
  return std::pair<uint64_t, uint64_t>{finished, listed};
}

TEST_F(Interrupt, ASignalBetweenThrottledLandblocksEndsTheRunWithItsStatus) {
  const std::string landblocks = build_world(30, 30);
  world.write(dat_dir());
  // The files an uninterrupted run writes, to compare those left with.
  const fs::path clean = tmp.path() / "clean";
  ProcessResult whole = test_support::run_brambolt(test_support::brambolt_spec(
      {"--dat-dir", dat_dir().string(), "--landblocks", landblocks, "--out", clean.string()}));
  ASSERT_EQ(whole.exit_status, 0) << whole.err;
  const std::map<std::string, std::string> clean_files = read_dir_files(clean);

  const std::string skip_warning =
      "[<time> WARN  brambolt] LB 0x5200: CellLandblock 0x5200FFFF not in cell.dat — skipping\n";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove_all(out_dir());
    RunningProcess child = start(landblocks, {"--throttle-ms", "150"});
    ASSERT_TRUE(eventually([&] { return placement_files(out_dir()) >= 3; }));
    child.kill(signal);
    const ProcessResult r = child.finish();

    EXPECT_EQ(r.exit_status, 128 + signal);
    const std::string err = mask_log_times(r.err);
    ASSERT_TRUE(err.starts_with(skip_warning)) << err;
    const auto counts = interrupted_counts(err.substr(skip_warning.size()));
    ASSERT_TRUE(counts.has_value()) << err;
    EXPECT_EQ(counts->second, 30u);
    // Finished landblocks, the skipped one among them, all have files; the
    // run stopped well before the end.
    EXPECT_EQ(placement_files(out_dir()) + 1, counts->first);
    EXPECT_LT(counts->first, 30u);
    expect_files_vouched_for();
    for (const auto& [name, bytes] : read_dir_files(out_dir())) {
      EXPECT_EQ(bytes, clean_files.at(name)) << name;
    }
  }
}

TEST_F(Interrupt, ASignalStopsWorkersPromptly) {
  // Twenty landblocks baked again and again: far more than the time it
  // takes to interrupt the run.
  const std::string landblocks = build_world(20, 40000, false);
  RunningProcess child = start(landblocks, {"--jobs", "2"});
  ASSERT_TRUE(eventually([&] { return placement_files(out_dir()) >= 1; }));
  child.kill(SIGINT);
  const ProcessResult r = child.finish();

  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 130) << r.err;
  const auto counts = interrupted_counts(r.err);
  ASSERT_TRUE(counts.has_value()) << r.err;
  EXPECT_EQ(counts->second, 40000u);
  EXPECT_GE(counts->first, 1u);
  EXPECT_LT(counts->first, 40000u);
  expect_files_vouched_for();
}

// A signal that comes before the first landblock file ends the run with
// --out as it was, the earlier manifest included. The list is read from a
// pipe, so the run waits there, after its handlers are installed.
TEST_F(Interrupt, ASignalBeforeTheFirstLandblockLeavesOutAsItWas) {
  const std::string ids = build_world(5, 5);
  const fs::path pipe = tmp.path() / "ids.pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  RunningProcess child = start("@" + pipe.string(), {});
  // The pipe opens for writing once the run has opened it for reading.
  int list = -1;
  ASSERT_TRUE(eventually([&] {
    list = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return list >= 0;
  }));
  child.kill(SIGTERM);
  const std::string text = test_support::read_file(ids.substr(1));
  EXPECT_EQ(::write(list, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(list);
  const ProcessResult r = child.finish();
  EXPECT_EQ(r.exit_status, 143);
  EXPECT_EQ(r.err, "Error: interrupted after 0 of 5 landblocks\n");
  EXPECT_EQ(read_dir_files(out_dir()),
            (std::map<std::string, std::string>{
                {std::string(kManifest), std::string(kEarlierManifest)}}));
}

// The first signal only asks the run to stop; the next one ends the
// process at once, by its default action. Both come while the run is held
// stopped, so the second is there before the run could finish.
TEST_F(Interrupt, ASecondSignalEndsTheProcessAtOnce) {
  const std::string landblocks = build_world(30, 30);
  RunningProcess child = start(landblocks, {"--throttle-ms", "1000"});
  ASSERT_TRUE(eventually([&] { return placement_files(out_dir()) >= 1; }));
  child.kill(SIGSTOP);
  child.kill(SIGINT);
  child.kill(SIGTERM);
  child.kill(SIGCONT);
  const ProcessResult r = child.finish();
  EXPECT_EQ(r.exit_status, -1) << r.err;
  EXPECT_TRUE(r.term_signal == SIGINT || r.term_signal == SIGTERM) << r.term_signal;
  EXPECT_EQ(r.err, "");
}

// A signal that the run is started with ignoring stays ignored, as for a
// job a shell runs in the background.
TEST_F(Interrupt, AnIgnoredSignalStaysIgnored) {
  const std::string landblocks = build_world(8, 8);
  auto spec = this->spec(landblocks, {"--throttle-ms", "100"});
  spec.in_child = [] { ::signal(SIGINT, SIG_IGN); };
  auto started = test_support::start_process(spec);
  ASSERT_TRUE(started.has_value()) << started.error();
  ASSERT_TRUE(eventually([&] { return fs::exists(out_dir()) && placement_files(out_dir()) >= 1; }));
  started->kill(SIGINT);
  const ProcessResult r = started->finish();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out_dir() / kManifest));
}

}  // namespace
}  // namespace torvanel::tools
