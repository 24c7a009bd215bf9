// Bakes a small world with the real tool, damages the output in one way at
// a time and checks that the verifier names the damage with the right file
// and line.
#include "verify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files.hpp"
#include "torvanel/bake/sha256.hpp"
#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/brambolt.hpp"

namespace torvanel::verify {
namespace {

namespace fs = std::filesystem;
using test_support::Ground;
using test_support::ProcessResult;
using test_support::read_file;

constexpr const char* kTrees = "0xA9B4.scenery.jsonl";  // trees around a house
constexpr const char* kBare = "0xAAB4.scenery.jsonl";   // nothing placed: 0 bytes

// Removes whatever is at `path` first, including an empty directory, then writes the bytes
// exactly. A failed open records a fatal failure and returns from this helper only, not from the
// calling test.
void write(const fs::path& path, const std::string& contents) {
  fs::remove(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
}

bool has_problem(const VerifyReport& report, const std::string& file, uint64_t line,
                 const std::string& what) {
  return std::any_of(report.problems.begin(), report.problems.end(), [&](const Problem& p) {
    return p.file == file && p.line == line && p.what.find(what) != std::string::npos;
  });
}

// Runs the built verifier executable named by BRAMBOLT_VERIFY_EXE as a child process and collects
// its exit status, stdout and stderr.
ProcessResult run_verify(std::vector<std::string> args) {
  return test_support::run_program(BRAMBOLT_VERIFY_EXE, std::move(args));
}

class VerifyBake : public test_support::BakeFixture {
 protected:
  // Bakes 0xA9B4 with a house, 0xA9B5 with default ground, and 0xAAB4 with bare ground that places
  // nothing. Together with the skipped 0xAAB5, this is why the tests expect 3 placement files.
  void SetUp() override {
    world.add_landblock(0xA9B4);
    world.add_house(0xA9B4);
    world.add_landblock(0xA9B5);
    world.add_landblock(0xAAB4, Ground::Bare);
    // 0xAAB5 has no terrain record: skipped.
    ProcessResult baked = bake("0xA9B4..0xAAB5");
    ASSERT_EQ(baked.exit_status, 0) << baked.err;
  }

  // Always points the verifier at this fixture's output directory, overriding any `out` the caller
  // set; the other options stay as given.
  VerifyReport verify(VerifyOptions options = {}) const {
    options.out = out_dir();
    return verify_output_dir(options);
  }

  fs::path out(const std::string& name) const { return out_dir() / name; }

  // Replaces a placement file, and with `refresh` its sidecar as well, so
  // that only the edited lines are wrong.
  void replace(const std::string& name, const std::string& contents, bool refresh) const {
    write(out(name), contents);
    // The sidecar is the file's SHA-256 in hex plus a line feed. The run index is never rewritten
    // here, so a refreshed file still disagrees with bake-files.sha256, which is why those cases
    // expect a second problem.
    if (refresh) write(out(name + ".sha256"), *bake::sha256_file(out(name)) + "\n");
  }

  // Line `n` (1-based) of a placement file, without its line feed.
  std::string line(const std::string& name, size_t n) const {
    std::string text = read_file(out(name));
    size_t begin = 0;
    // Skips n-1 line feeds; for n = 3 it stops just past the second feed.
    for (size_t i = 1; i < n; ++i) begin = text.find('\n', begin) + 1;
    // On a last line without a feed, find returns npos, so the length runs to the end of the text.
    return text.substr(begin, text.find('\n', begin) - begin);
  }

  // The line (1-based) of the run index that lists placement file `name`.
  uint64_t index_line(const std::string& name) const {
    const std::string text = read_file(out("bake-files.sha256"));
    // The two spaces before the name match a "hash  name" entry and stop a suffix match, and the
    // trailing feed stops a prefix match.
    const size_t at = text.find("  " + name + "\n");
    EXPECT_NE(at, std::string::npos) << name;
    return static_cast<uint64_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
  }

  // The lines of one placement file, or of all of them.
  uint64_t lines_of(const std::string& name) const {
    std::string text = read_file(out(name));
    // Counts line feeds, so an empty file gives 0 and a final line without a feed is not counted.
    return static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  }
  uint64_t total_lines() const {
    // The three files SetUp bakes; the verifier's line total is compared with this sum.
    return lines_of(kTrees) + lines_of("0xA9B5.scenery.jsonl") + lines_of(kBare);
  }
};

TEST_F(VerifyBake, GoodBakeVerifiesClean) {
  ASSERT_GT(line("0xA9B4.scenery.jsonl", 3).size(), 0u);
  EXPECT_EQ(read_file(out(kBare)), "");
  VerifyOptions options;
  options.dat_dir = dat_dir();
  // Naming the archives, mode and region makes the verifier also compare the manifest with them;
  // the SetUp bake used this same region and mode.
  options.mode = brambolt::BakeMode::AceCompat;
  options.region_did = 0x13000000;
  VerifyReport report = verify(options);
  EXPECT_TRUE(report.ok()) << format_report(report);
  EXPECT_TRUE(report.notes.empty()) << format_report(report);
  EXPECT_EQ(report.files, 3u);
  EXPECT_EQ(report.lines, total_lines());
  // Guards against a bake that writes almost nothing, which would let the line-count check pass
  // trivially.
  EXPECT_GT(report.lines, 100u);

  // Files the bake does not write are none of the verifier's business.
  write(out("README"), "notes\n");
  // A lower-case name and a directory without the .jsonl suffix look like placement files but are
  // not named the way the bake names them, so they must be ignored too.
  write(out("0xa9b4.scenery.jsonl"), "not a placement file\n");
  fs::create_directory(out("0xA9B4.scenery"));
  EXPECT_TRUE(verify(options).ok()) << format_report(verify(options));

  // The tool run with the same inputs must exit 0, print exactly one summary line to stdout and
  // nothing to stderr.
  ProcessResult run = run_verify({"--out", out_dir().string(), "--dat-dir", dat_dir().string(),
                                  "--mode=acecompat", "--region-did", "13000000"});
  EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "verified 3 placement files, " + std::to_string(total_lines()) + " lines: ok\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(VerifyBake, EachDamageIsReportedWithItsFileAndLine) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::vector<Problem> expected;  // `what` is a substring
  };
  // Read once from the SetUp bake. Each case rebakes before damaging and splices this text back
  // in, which only works because a bake of the same world writes the same bytes.
  const std::string text = read_file(out(kTrees));
  // The array is built before the loop, so the index_line values in the expectations come from the
  // SetUp bake's index.
  const Case cases[] = {
      {"flipped byte",
       [&] {
         std::string flipped = text;
         // The last digit of line 1's obj_id: the line stays well formed.
         size_t digit = flipped.find("\"obj_id\":\"0x") + 19;
         // The search text is 12 characters long, so +19 is the eighth hex digit after 0x.
         // Swapping 1 and 2 keeps it a valid digit, and with the sidecar left stale, both the
         // sidecar and the index disagree.
         flipped[digit] = flipped[digit] == '1' ? '2' : '1';
         replace(kTrees, flipped, false);
       },
       {{kTrees, 0, "its sidecar says"}, {kTrees, 0, ", bake-files.sha256:"}}},
      {"truncated file",
       [&] {
         size_t third = text.find('\n', text.find('\n') + 1) + 1;
         replace(kTrees, text.substr(0, third + 40), false);
       },
       {{kTrees, 3, "line does not end with a line feed"},
        {kTrees, 0, "its sidecar says"},
        {kTrees, 0, ", bake-files.sha256:"}}},
      {"missing sidecar",
       [&] { fs::remove(out("0xA9B5.scenery.jsonl.sha256")); },
       {{"0xA9B5.scenery.jsonl", 0, "no sidecar 0xA9B5.scenery.jsonl.sha256 beside it"}}},
      {"sidecar without its file",
       [&] { fs::remove(out("0xA9B5.scenery.jsonl")); },
       {{"0xA9B5.scenery.jsonl.sha256", 0, "no placement file 0xA9B5.scenery.jsonl beside it"},
        {"0xA9B5.scenery.jsonl", 0, "missing, though bake-files.sha256:"}}},
      {"malformed sidecar",
       [&] { write(out(std::string(kBare) + ".sha256"), std::string(64, 'A') + "\n"); },
       {{std::string(kBare) + ".sha256", 0, "expected 64 lower-case hex digits and a line feed"}}},
      {"NaN by hand",
       [&] {
         std::string edited = text;
         size_t x = edited.find("\"x\":", edited.find('\n')) + 4;  // line 2
         edited.replace(x, edited.find(',', x) - x, "NaN");
         replace(kTrees, edited, true);
       },
       {{kTrees, 2, "\"x\" must be a number with six decimals, found \"NaN\""},
        {kTrees, 0, ", bake-files.sha256:"}}},
      {"keys reordered by hand",
       [&] {
         std::string edited = text;
         size_t q = edited.find("\"qw\":");
         size_t qx = edited.find(",\"qx\":", q);
         size_t qy = edited.find(",\"qy\":", q);
         std::string qw = edited.substr(q, qx - q), rest = edited.substr(qx + 1, qy - qx - 1);
         edited.replace(q, qy - q, rest + "," + qw);
         replace(kTrees, edited, true);
       },
       {{kTrees, 1, "expected key \"qw\", found \"qx\""}, {kTrees, 0, ", bake-files.sha256:"}}},
      {"blank line appended",
       [&] { replace(kTrees, text + "\n", true); },
       {{kTrees, static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1,
         "empty line"},
        {kTrees, 0, ", bake-files.sha256:"}}},
      {"placement file that is a directory",
       [&] {
         // Removing the file first lets an empty directory take its name. Its sidecar stays in
         // place, so only the file type is reported.
         fs::remove(out(kBare));
         fs::create_directory(out(kBare));
       },
       {{kBare, 0, "not a regular file"}}},
      {"manifest missing",
       [&] { fs::remove(out("bake-source.sha256")); },
       {{"bake-source.sha256", 0, "missing: this directory holds no complete run"}}},
      {"manifest that is a directory",
       [&] {
         fs::remove(out("bake-source.sha256"));
         fs::create_directory(out("bake-source.sha256"));
       },
       {{"bake-source.sha256", 0, "not a regular file"}}},
      {"manifest missing beside unfinished files",
       [&] {
         fs::remove(out("bake-source.sha256"));
         fs::remove(out("0xA9B5.scenery.jsonl.sha256"));
         // Cuts the file at an arbitrary byte, so the expected line is the unterminated tail, one
         // past the feeds that remain.
         replace(kTrees, text.substr(0, text.size() / 2), false);
       },
       {{"bake-source.sha256", 0, "missing: this directory holds no complete run"},
        {"0xA9B5.scenery.jsonl", 0, "no sidecar 0xA9B5.scenery.jsonl.sha256 beside it"},
        {kTrees, 0, "SHA-256 is "},
        {kTrees, static_cast<uint64_t>(std::count(text.begin(), text.begin() + text.size() / 2,
                                                  '\n')) + 1,
         "line does not end with a line feed"}}},
      {"run index missing",
       [&] { fs::remove(out("bake-files.sha256")); },
       {{"bake-files.sha256", 0,
         "missing: nothing lists the placement files of the run the manifest describes"}}},
      {"run index that is a directory",
       [&] {
         fs::remove(out("bake-files.sha256"));
         fs::create_directory(out("bake-files.sha256"));
       },
       {{"bake-files.sha256", 0, "not a regular file"}}},
      {"placement file of an earlier bake",
       [&] {
         // A file and its matching sidecar for a landblock outside this run: everything agrees
         // except that the run index does not list it.
         fs::copy_file(out(kBare), out("0xB000.scenery.jsonl"));
         fs::copy_file(out(std::string(kBare) + ".sha256"), out("0xB000.scenery.jsonl.sha256"));
       },
       {{"0xB000.scenery.jsonl", 0, "not written by the run the manifest describes"}}},
      {"file and sidecar replaced alike",
       [&] { replace(kTrees, text.substr(0, text.find('\n') + 1), true); },
       {{kTrees, 0,
         "bake-files.sha256:" + std::to_string(index_line(kTrees)) + " says " +
             bake::sha256_hex(text).value_or("")}}},
      {"listed file missing",
       [&] {
         // Removing the file and its sidecar leaves the index untouched, so the entry keeps its
         // line and is still reported.
         const uint64_t line = index_line(kBare);
         fs::remove(out(kBare));
         fs::remove(out(std::string(kBare) + ".sha256"));
         EXPECT_EQ(line, index_line(kBare));
       },
       {{kBare, 0, "missing, though bake-files.sha256:"}}},
      {"malformed line of the run index",
       [&] {
         std::string index = read_file(out("bake-files.sha256"));
         // The 64 hex digits of the entry's SHA-256 sit before the two spaces, so -64 is the first
         // digit. A 'G' there makes the entry unreadable, which is why kTrees then counts as
         // unlisted.
         const size_t at = index.find("  " + std::string(kTrees) + "\n") - 64;
         index[at] = 'G';
         write(out("bake-files.sha256"), index);
       },
       {{"bake-files.sha256", index_line(kTrees),
         "expected a SHA-256 of 64 lower-case hex digits, found \"G"},
        {kTrees, 0, "not written by the run the manifest describes"}}},
      {"baked count below the files listed",
       [&] {
         std::string manifest = read_file(out("bake-source.sha256"));
         manifest.replace(manifest.find("\nlandblocks\t3 baked") + 12, 1, "2");
         write(out("bake-source.sha256"), manifest);
       },
       {{"bake-source.sha256", 7,
         "baked count 2 is below the 3 placement files bake-files.sha256 lists"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh bake, so damage from an earlier case never carries over.
    fs::remove_all(out_dir());
    ASSERT_EQ(bake("0xA9B4..0xAAB5").exit_status, 0);
    c.damage();
    VerifyReport report = verify();
    // Comparing the counts makes an extra problem fail the case, not only a missing one.
    EXPECT_EQ(report.problems.size(), c.expected.size()) << format_report(report);
    for (const Problem& p : c.expected) {
      EXPECT_TRUE(has_problem(report, p.file, p.line, p.what)) << format_problem(p) << "\nnot in\n"
                                                               << format_report(report);
    }
  }
}

TEST_F(VerifyBake, ManifestIsCheckedAgainstTheInputsNamed) {
  // Other archives: the local archive differs.
  const fs::path other = tmp.path() / "other";
  world.local[0x21000002] = {'x'};
  world.write(other);
  VerifyOptions options;
  options.dat_dir = other;
  options.mode = brambolt::BakeMode::Strict;
  options.region_did = 0x13000001;
  VerifyReport report = verify(options);
  EXPECT_EQ(report.problems.size(), 3u) << format_report(report);
  EXPECT_TRUE(has_problem(report, "bake-source.sha256", 3,
                          "client_local_English.dat was baked from SHA-256 "))
      << format_report(report);
  EXPECT_TRUE(has_problem(report, "bake-source.sha256", 5,
                          "baked from Region 0x13000000, expected 0x13000001"));
  EXPECT_TRUE(
      has_problem(report, "bake-source.sha256", 6, "baked in mode ace-compat, expected strict"));

  // Back to the default mode and region, with archives that do not exist: three problems, the
  // first of them a failed hash.
  options = {};
  options.dat_dir = tmp.path() / "nowhere";
  report = verify(options);
  ASSERT_EQ(report.problems.size(), 3u) << format_report(report);
  EXPECT_NE(report.problems[0].what.find("cannot hash: open for hash"), std::string::npos)
      << format_report(report);
}

// A landblock listed twice explains a baked count above the files: a note.
// Placement files of an earlier bake are no part of the run the manifest
// describes: each is a problem, so that a clean directory is one run's.
TEST_F(VerifyBake, DuplicatesAreANoteFilesOfEarlierBakesAProblem) {
  // The list named 0xA9B4 twice: 4 baked, 3 files.
  fs::path list = tmp.write_file("list.txt", "0xA9B4\n0xA9B4\n0xA9B5\n0xAAB4\n");
  // The list names one landblock twice, so the bake counts 4 but writes 3 files, and the verifier
  // only notes this.
  ASSERT_EQ(bake("@" + list.string()).exit_status, 0);
  VerifyReport report = verify();
  EXPECT_TRUE(report.ok()) << format_report(report);
  EXPECT_EQ(report.notes, std::vector<std::string>{
                              "baked count 4 exceeds 3 placement files: the landblock list may "
                              "have held duplicates"});

  // A later bake of one landblock into the same directory.
  ASSERT_EQ(bake("0xA9B5").exit_status, 0);
  // The second bake rewrote the manifest and index for 0xA9B5 alone. The other two placement files
  // are left behind as files of an earlier run.
  report = verify();
  EXPECT_EQ(report.problems,
            (std::vector<Problem>{
                {kTrees, 0, "not written by the run the manifest describes"},
                {kBare, 0, "not written by the run the manifest describes"},
            }))
      << format_report(report);
  EXPECT_TRUE(report.notes.empty()) << format_report(report);
  ProcessResult run = run_verify({"--out", out_dir().string()});
  // Any problem makes the tool exit 1, and the problems are printed to stdout one per line before
  // the summary.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(run.out.starts_with(std::string(kTrees) +
                                  ": not written by the run the manifest describes\n"))
      << run.out;

  // Without the index, the files beyond the count are a note as well.
  fs::remove(out("bake-files.sha256"));
  // With no index, the one problem is the missing index, and the 3 files over the baked count of 1
  // become a note.
  report = verify();
  ASSERT_EQ(report.problems.size(), 1u) << format_report(report);
  EXPECT_EQ(report.problems[0].file, "bake-files.sha256");
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_TRUE(report.notes[0].starts_with("3 placement files exceed the baked count 1"));
  EXPECT_TRUE(format_report(report).find("\nnote: 3 placement files") != std::string::npos);
}

TEST_F(VerifyBake, ExitStatusAndOutputOfTheTool) {
  std::string name = kTrees;
  // Appending an empty object adds a last line with no keys. The file's hash now disagrees with
  // its sidecar and with the index, making three problems.
  write(out(name), read_file(out(name)) + "{}\n");
  ProcessResult run = run_verify({"--out", out_dir().string()});
  EXPECT_EQ(run.exit_status, 1);
  // lines_of counts the appended line, so `last` is that line's number.
  const uint64_t last = lines_of(name);
  EXPECT_NE(
      run.out.find(name + ":" + std::to_string(last) + ": expected key \"obj_id\", found \"}\"\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(name + ": SHA-256 is "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(", bake-files.sha256:" + std::to_string(index_line(name)) + " says "),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("verified 3 placement files, " + std::to_string(total_lines()) +
                                " lines: 3 problems\n"))
      << run.out;

  // An empty directory has no manifest; that is the one problem reported, and zero files are
  // verified.
  const fs::path empty = tmp.path() / "empty";
  fs::create_directory(empty);
  run = run_verify({"--out", empty.string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out,
            "bake-source.sha256: missing: this directory holds no complete run\n"
            "verified 0 placement files, 0 lines: 1 problem\n");

  // A path that does not exist is itself the problem, reported under the path as given.
  run = run_verify({"--out", (tmp.path() / "absent").string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, (tmp.path() / "absent").string() +
                         ": not a directory\nverified 0 placement files, 0 lines: 1 problem\n");

  struct Usage {
    std::vector<std::string> args;
    std::string err;
  };
  // Each bad command line must exit 2, put its error on stderr and print nothing to stdout; the
  // first one lacks --out altogether.
  const Usage usages[] = {
      {{}, "--out"},
      {{"--out", out_dir().string(), "--mode", "STRICT"},
       "Error: --mode parse error: unknown BakeMode `STRICT` (expected `ace-compat` or "
       "`strict`)\n"},
      {{"--out", out_dir().string(), "--region-did", "0x"}, "Error: parse hex u32 `0x`"},
      {{"--out", out_dir().string(), "--bogus"}, "--bogus"},
  };
  for (const Usage& u : usages) {
    run = run_verify(u.args);
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_NE(run.err.find(u.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(LineReader, ReadsLinesAcrossChunksAndCutsOverlongOnes) {
  test_support::TempDir tmp;
  // expected_long is the form the overlong line must come back in: cut to kMaxLine bytes.
  std::string text, expected_long(LineReader::kMaxLine, 'y');
  std::vector<std::string> lines;
  // Builds over 150 KiB of lines that are 0 to 96 letters long, empty lines included, so that
  // lines fall across reads of the file.
  for (int i = 0; text.size() < 150 * 1024; ++i) {
    lines.push_back(std::string(static_cast<size_t>(i % 97), 'a' + i % 26));
    text += lines.back() + "\n";
  }
  lines.push_back(std::string(LineReader::kMaxLine + 10, 'y'));
  lines.push_back("last");
  text += lines[lines.size() - 2] + "\nlast";
  auto fd = open_regular(tmp.write_file("lines", text));
  ASSERT_TRUE(fd) << fd.error();
  LineReader reader(fd->get());
  for (size_t i = 0; i < lines.size(); ++i) {
    auto line = reader.next();
    // The outer result must succeed and the optional inside it must hold a line.
    ASSERT_TRUE(line && *line) << i;
    const bool overlong = lines[i].size() > LineReader::kMaxLine;
    EXPECT_EQ((*line)->text, overlong ? expected_long : lines[i]) << i;
    EXPECT_EQ((*line)->too_long, overlong) << i;
    EXPECT_EQ((*line)->terminated, i + 1 < lines.size()) << i;
  }
  // After the last line, next still succeeds but holds no line, which marks the end of the file.
  auto end = reader.next();
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->has_value());
}

}  // namespace
}  // namespace torvanel::verify
