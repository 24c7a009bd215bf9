// What brambolt-synth itself does with an output directory that already
// holds archives: it refuses them unless told to replace them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "torvanel/bake/archive_set.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/process.hpp"
#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::synth {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::read_dir_files;
using test_support::TempDir;

// Writes a single landblock into `out`, with any extra flags appended after the fixed ones.
ProcessResult run_synth(const fs::path& out, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--landblocks", "0xA9B4", "--out", out.string()};
  args.insert(args.end(), more.begin(), more.end());
  return test_support::run_program(SYNTH_EXE, std::move(args));
}

TEST(SynthOut, AFreshDirectoryNeedsNoFlag) {
  TempDir tmp;
  // The parent directories do not exist yet, and the run must create them.
  const ProcessResult run = run_synth(tmp.path() / "new" / "world");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // A successful run leaves exactly the three archives.
  EXPECT_EQ(read_dir_files(tmp.path() / "new" / "world").size(), 3u);
}

TEST(SynthOut, AnExistingArchiveIsRefusedUnlessForced) {
  for (std::string_view file : {bake::kPortalFile, bake::kCellFile, bake::kLocalFile}) {
    SCOPED_TRACE(file);
    TempDir tmp;
    tmp.write_file(file, "the only copy");
    // Without --force, one archive name in the way makes the run fail with status 1 and print
    // nothing to standard output.
    ProcessResult run = run_synth(tmp.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "Error: `" + (tmp.path() / file).string() +
                           "` already exists; pass --force to replace it\n");
    EXPECT_EQ(run.out, "");
    // The directory is left exactly as it was, with no other archive written beside the old one.
    EXPECT_EQ(read_dir_files(tmp.path()),
              (std::map<std::string, std::string>{{std::string(file), "the only copy"}}));

    // With --force the same directory takes all three archives, and the old contents are replaced.
    run = run_synth(tmp.path(), {"--force"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const auto written = read_dir_files(tmp.path());
    EXPECT_EQ(written.size(), 3u);
    EXPECT_NE(written.at(std::string(file)), "the only copy");
  }
}

}  // namespace
}  // namespace torvanel::synth
