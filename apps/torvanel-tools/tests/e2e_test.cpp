// Runs the real executable as a child process and checks what a caller
// sees: exit status, standard output and standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/process.hpp"
#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::tools {
namespace {

namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::TempDir;
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// brambolt with `args`, without the caller's log filter, with `env` over
// the parent's environment and in `cwd`.
ProcessResult run_brambolt(std::vector<std::string> args, Env env = {}, fs::path cwd = {}) {
  // The env entries given here are appended after the ones brambolt_spec already put in the spec,
  // so a test's SPDLOG_LEVEL follows whatever that spec holds; an empty cwd is passed through as
  // it is.
  test_support::ProcessSpec spec = test_support::brambolt_spec(std::move(args));
  spec.env.insert(spec.env.end(), env.begin(), env.end());
  spec.cwd = std::move(cwd);
  return test_support::run_brambolt(spec);
}

// An empty view has no non-digit, so it counts as all digits; the only callers pass fixed-width
// slices of a stamp already known to be 20 long.
bool all_digits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether `stamp` is a UTC time to the second, "2025-01-31T12:00:00Z".
bool is_utc_stamp(std::string_view stamp) {
  // The length test comes first, and && stops at the first false term, so stamp[19] is never read
  // out of range. Digits sit at 0-3, 5-6, 8-9, 11-12, 14-15 and 17-18; the separators are between
  // them.
  return stamp.size() == 20 && all_digits(stamp.substr(0, 4)) && stamp[4] == '-' &&
         all_digits(stamp.substr(5, 2)) && stamp[7] == '-' && all_digits(stamp.substr(8, 2)) &&
         stamp[10] == 'T' && all_digits(stamp.substr(11, 2)) && stamp[13] == ':' &&
         all_digits(stamp.substr(14, 2)) && stamp[16] == ':' && all_digits(stamp.substr(17, 2)) &&
         stamp[19] == 'Z';
}

// The messages of the log lines of `level` (five columns, e.g. "INFO "),
// each line's shape checked: "[<stamp> <level> brambolt] <message>".
std::vector<std::string> log_messages(std::string_view err, std::string_view level) {
  std::vector<std::string> messages;
  while (!err.empty()) {
    // For a last line without a newline, find gives npos, and substr(0, npos) takes the rest of
    // the text.
    std::string_view line = err.substr(0, err.find('\n'));
    // line.size() + 1 would go one past the end on an unterminated last line; the min keeps
    // remove_prefix inside the view.
    err.remove_prefix(std::min(err.size(), line.size() + 1));
    // Column layout: '[' at 0, stamp 1-20, a space at 21, level 22-26, " brambolt] " 27-37,
    // message from 38, so 38 is the shortest log line. Lines without '[' ("Error: ...", usage
    // text) are skipped.
    if (!line.starts_with('[') || line.size() < 38) continue;
    // A failed EXPECT here is charged to the calling test and does not stop the scan, so every
    // malformed line is reported.
    EXPECT_TRUE(is_utc_stamp(line.substr(1, 20))) << line;
    EXPECT_EQ(line.substr(27, 11), " brambolt] ") << line;
    // The level is compared as five columns, so callers pass "INFO " with its trailing pad.
    if (line.substr(22, 5) == level) messages.emplace_back(line.substr(38));
  }
  return messages;
}

// Each test gets a fresh TempDir. Neither dat nor out is created here, so a run that gets past
// parsing fails with status 1. Tests use fs::exists(out_dir()) to tell whether the run itself
// created the output directory.
class BramboltRun : public ::testing::Test {
 protected:
  // A valid command line with the output directory inside the temporary
  // directory, followed by `extra`.
  std::vector<std::string> args(std::vector<std::string> extra = {}) const {
    // The range is the one the verbose banner reports as 4 LBs.
    std::vector<std::string> all{"--dat-dir", dat_dir(), "--landblocks", "0xA9B4..0xAAB5",
                                 "--out", out_dir()};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  std::string dat_dir() const { return (tmp_.path() / "dat").string(); }
  std::string out_dir() const { return (tmp_.path() / "out").string(); }

  TempDir tmp_;
};

TEST_F(BramboltRun, HelpListsEveryOptionOnStandardOutput) {
  const std::string texts[] = {
      "Bake AC procedural scenery to explicit per-LB JSONL placement lists (Phase B.3)",
      "Usage: torvanel-tools --dat-dir PATH --landblocks LB_SPEC --out DIR [OPTIONS]",
      "-h,--help",
      "-V,--version",
      "--dat-dir PATH",
      "--landblocks LB_SPEC",
      "--region-did DID=0x13000000",
      "--out DIR",
      "--throttle-ms THROTTLE_MS=0",
      "--jobs N",
      "--verbose",
      "--mode MODE=ace-compat",
      "Directory containing the three retail base DATs: `client_portal.dat`, `client_cell_1.dat`, "
      "`client_local_English.dat`. MUST be retail-clean — the pre-flight rejects sibling "
      "`custom_textures/` / `iter-*/` / `*.wbproj` and any modder-allocated record IDs",
      "Landblock spec. One of: - hex LB id: `0xA9B4` - inclusive range: `0xA3AE..0xAFBA` "
      "(row-major over 256-cell grid) - file list: `@<path>` reads one hex id per line",
      "Region DID. Defaults to `0x13000000` (Dereth).",
      "Output directory. Created if missing. Will contain one `<lbHex>.scenery.jsonl` per "
      "landblock plus a `bake-source.sha256` sidecar",
      "Per-LB sleep in milliseconds. Default 0 (no throttling). Useful for sharing CPU on long "
      "bakes",
      "Emit progress logs (INFO level) to stderr. Without this flag only WARN + ERROR surface",
      "Bake mode. `ace-compat` (default) replays today's ACE `Scenery.Load` bit-for-bit — "
      "triangle-plane Z + no slope check — for 1:1 client/server agreement with an "
      "ACE-derivative server (Coldeve etc.). `strict` is the renderer-friendly variant: bilinear "
      "Z (matches `torvanel-world`'s player physics) and slope rejection ON. The mode appears in "
      "`bake-source.sha256` so downstream consumers can refuse a mode they don't expect",
  };
  // Each text must be found as one unbroken substring, so help has to print each description on a
  // single line. Both spellings must exit 0 and leave stderr empty.
  for (const char* flag : {"--help", "-h"}) {
    ProcessResult r = run_brambolt({flag});
    EXPECT_EQ(r.exit_status, 0) << flag;
    EXPECT_EQ(r.err, "") << flag;
    for (const std::string& text : texts) {
      EXPECT_NE(r.out.find(text), std::string::npos) << flag << " lacks: " << text << "\n" << r.out;
    }
  }
  // Help wins over missing required options.
  ProcessResult r = run_brambolt({"--out", out_dir(), "--help"});
  // The required --dat-dir and --landblocks are missing, yet help still exits 0 and creates no
  // --out.
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.out.find("Usage: torvanel-tools"), std::string::npos);
  EXPECT_FALSE(fs::exists(out_dir()));
}

TEST_F(BramboltRun, VersionGoesToStandardOutput) {
  for (const char* flag : {"--version", "-V"}) {
    ProcessResult r = run_brambolt({flag});
    EXPECT_EQ(r.exit_status, 0) << flag;
    // The whole of stdout is compared, trailing newline included.
    EXPECT_EQ(r.out, "torvanel-tools 0.1.0\n") << flag;
    EXPECT_EQ(r.err, "") << flag;
  }
}

TEST_F(BramboltRun, ParserErrorsExitWithStatusTwoBeforeAnythingElse) {
  struct Case {
    std::vector<std::string> args;
    std::string in_message;
  };
  // The dat directory never exists, which is harmless: every case must fail in parsing first.
  const std::string d = dat_dir(), o = out_dir();
  // The cases cover missing required options, unknown flags, a stray positional, absent or empty
  // values, a value that is itself a flag, repeated options (even with the same value), and
  // malformed numbers: sign, hex, padding, a fraction, and one past the largest 64-bit unsigned
  // value. --jobs rejects 0 and 00, and the last three cases add stray high bytes to an argument.
  const Case cases[] = {
      {{}, "is required"},
      {{"--landblocks", "1", "--out", o}, "--dat-dir is required"},
      {{"--dat-dir", d, "--out", o}, "--landblocks is required"},
      {{"--dat-dir", d, "--landblocks", "1"}, "--out is required"},
      {args({"--bogus"}), "--bogus"},
      {args({"-v"}), "-v"},
      {args({"extra"}), "extra"},
      {{"--dat-dir", d, "--landblocks", "1", "--out"}, "--out"},
      {{"--dat-dir", d, "--landblocks", "1", "--out="}, "--out"},
      {{"--dat-dir", d, "--landblocks", "1", "--out", "--verbose"}, "--out"},
      {{"--dat-dir", d, "--landblocks", "--region-did=1", "--out", o}, "--landblocks"},
      {args({"--out", o}), "--out"},
      {args({"--mode=strict", "--mode", "strict"}), "--mode"},
      {args({"--verbose", "--verbose"}), "--verbose"},
      {args({"--verbose=yes"}), "verbose"},
      {args({"--throttle-ms", "-1"}), "--throttle-ms"},
      {args({"--throttle-ms=-1"}), "--throttle-ms"},
      {args({"--throttle-ms", "abc"}), "--throttle-ms"},
      {args({"--throttle-ms", "0x10"}), "--throttle-ms"},
      {args({"--throttle-ms", " 5"}), "--throttle-ms"},
      {args({"--throttle-ms", "1.5"}), "--throttle-ms"},
      {args({"--throttle-ms", "18446744073709551616"}), "--throttle-ms"},
      {args({"--jobs", "0"}), "--jobs"},
      {args({"--jobs=00"}), "--jobs"},
      {args({"--jobs", "-2"}), "--jobs"},
      {args({"--jobs", "0x2"}), "--jobs"},
      {args({"--jobs", "two"}), "--jobs"},
      {args({"--jobs", "2 "}), "--jobs"},
      {args({"--jobs", ""}), "--jobs"},
      {args({"--jobs"}), "--jobs"},
      {args({"--jobs", "--verbose"}), "--jobs"},
      {args({"--jobs", "1", "--jobs", "2"}), "--jobs"},
      {{"--dat-dir", d, "--landblocks", "0xA9B4\xFF", "--out", o}, "--landblocks"},
      {args({"--region-did", "\xC0\xAF"}), "--region-did"},
      {args({"--mode", "strict\xE2\x80"}), "--mode"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    // A debug filter is set so that any log line emitted during parsing would show up; the check
    // below requires that none appears.
    ProcessResult r = run_brambolt(c.args, {{"SPDLOG_LEVEL", "brambolt=debug"}});
    EXPECT_EQ(r.exit_status, 2) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err.find(c.in_message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find("Usage: torvanel-tools"), std::string::npos) << shown << "\n" << r.err;
    EXPECT_EQ(r.err.find("brambolt]"), std::string::npos) << shown << ": logged while parsing";
    EXPECT_FALSE(fs::exists(o)) << shown;
  }
}

TEST_F(BramboltRun, ConversionErrorsPrintTheReportAndCreateNothing) {
  tmp_.write_file("ids.txt", "0xA9B4\n0xA9B5\nzz\n");
  struct Case {
    std::string landblocks;
    std::vector<std::string> extra;
    std::string err;
  };
  // Where several values are bad, only one is reported. The first case shows --region-did is
  // converted before the landblock width check and --mode; the third shows the landblock check
  // comes before --mode. 0x100000000 needs 33 bits, one more than a u32 holds.
  const Case cases[] = {
      {"0x10000", {"--region-did", "zz", "--mode", "Strict"},
       "Error: parse hex u32 `zz`\n\nCaused by:\n    invalid digit found in string\n"},
      {"0xA9B4", {"--region-did", "0x100000000"},
       "Error: parse hex u32 `0x100000000`\n\nCaused by:\n"
       "    number too large to fit in target type\n"},
      {"0x10000", {"--mode", "Strict"},
       "Error: landblock id `0x10000` is wider than 16 bits\n\nCaused by:\n"
       "    out of range integral type conversion attempted\n"},
      {"@ids.txt", {},
       "Error: landblock list `ids.txt` line 3\n\nCaused by:\n"
       "    0: parse hex u32 `zz`\n    1: invalid digit found in string\n"},
      {"0xA9B4", {"--mode", "Strict"},
       "Error: --mode parse error: unknown BakeMode `Strict` "
       "(expected `ace-compat` or `strict`)\n"},
  };
  for (const Case& c : cases) {
    // With --verbose: the banner comes only after the conversion.
    std::vector<std::string> all{"--dat-dir", dat_dir(),  "--landblocks", c.landblocks,
                                 "--out",     out_dir(), "--verbose"};
    all.insert(all.end(), c.extra.begin(), c.extra.end());
    // cwd is the temporary directory, so "@ids.txt" resolves there, and the error names the path
    // as given.
    ProcessResult r = run_brambolt(all, {}, tmp_.path());
    EXPECT_EQ(r.exit_status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    // Comparing all of stderr proves no banner was logged despite --verbose.
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(out_dir())) << c.err;
  }
}

TEST_F(BramboltRun, VerboseLogsTheBannerThenCreatesTheOutputDirectory) {
  std::string out = (tmp_.path() / "a" / "b" / "out").string();
  // The inputs are deliberately irregular: a trailing space in the range, a region DID without 0x,
  // and ace_compat with an underscore. The banner shows the region and mode normalised but echoes
  // the landblock spec as given, hence two spaces before "(4 LBs)".
  ProcessResult r = run_brambolt({"--dat-dir", dat_dir(), "--landblocks", "0xA9B4..0xAAB5 ",
                                  "--region-did", "13000000", "--mode", "ace_compat", "--out", out,
                                  "--verbose"});
  std::vector<std::string> banner = log_messages(r.err, "INFO ");
  ASSERT_FALSE(banner.empty()) << r.err;
  EXPECT_EQ(banner[0], "brambolt: --dat-dir=" + dat_dir() +
                           " --landblocks=0xA9B4..0xAAB5  (4 LBs) --region-did=0x13000000"
                           " --mode=ace-compat --out=" +
                           out);
  // rfind with position 0 only matches at the start, so this checks that stderr begins with a log
  // line.
  EXPECT_EQ(r.err.rfind("[", 0), 0u) << "the banner is the first line:\n" << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "colour on a pipe";
  // The nested parents a/b are created along with out.
  EXPECT_TRUE(fs::is_directory(out));
  // There is no input archive to bake from.
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_NE(r.err.find("\nError: "), std::string::npos) << r.err;
}

// A banner appears either with --verbose or with a brambolt=info-or-lower target filter. A global
// level alone (info, trace, off) changes nothing, brambolt=warn or brambolt=off suppress it even
// with --verbose, and an unknown level is ignored. Every run exits 1 because no archive exists.
TEST_F(BramboltRun, LogFilterKeepsPerTargetLevelsButNotTheGlobalOne) {
  struct Case {
    std::optional<std::string> filter;
    bool verbose;
    bool banner;
  };
  const Case cases[] = {
      {std::nullopt, false, false},
      {std::nullopt, true, true},
      {"info", false, false},
      {"trace", false, false},
      {"off", true, true},
      {"brambolt=debug", false, true},
      {"brambolt=info", false, true},
      {"brambolt=warn", true, false},
      {"debug,brambolt=off", true, false},
      {"brambolt=bogus", true, true},
  };
  for (const Case& c : cases) {
    std::string shown = c.filter.value_or("(unset)") + (c.verbose ? " --verbose" : "");
    ProcessResult r =
        run_brambolt(c.verbose ? args({"--verbose"}) : args(), {{"SPDLOG_LEVEL", c.filter}});
    EXPECT_EQ(r.exit_status, 1) << shown << "\n" << r.err;
    EXPECT_EQ(!log_messages(r.err, "INFO ").empty(), c.banner) << shown << "\n" << r.err;
  }
}

TEST_F(BramboltRun, UncreatableOutputDirectoryIsReported) {
  tmp_.write_file("file", "");
  std::string out = (tmp_.path() / "file" / "out").string();
  // The parent of --out is a regular file, so creating the directory fails. The error carries the
  // system's cause and the exit status is 1.
  ProcessResult r = run_brambolt({"--dat-dir", dat_dir(), "--landblocks", "0xA9B4", "--out", out});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "Error: create --out `" + out + "`\n\nCaused by:\n    Not a directory\n");
}

}  // namespace
}  // namespace torvanel::tools
