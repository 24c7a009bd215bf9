// Bakes a small world with the real tool and compares output directories
// with the real brambolt-diff: the same bake, the two modes, a copy edited
// by hand, malformed input and wrong command lines.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "torvanel/bake/placement_parse.hpp"
#include "torvanel/bake/version.hpp"
#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/brambolt.hpp"

namespace torvanel::diff {
namespace {

namespace fs = std::filesystem;
using test_support::Ground;
using test_support::ProcessResult;
using test_support::read_file;

// These are the three landblocks with scenery that the tests edit. The baked range also covers the
// bare 0xAAB4, four landblocks in all, which is why an untouched diff reports 4 identical.
constexpr const char* kTrees = "0xA9B4.scenery.jsonl";  // trees around a house
constexpr const char* kOpen = "0xA9B5.scenery.jsonl";   // trees, no house
constexpr const char* kRocks = "0xAAB5.scenery.jsonl";
constexpr const char* kLandblocks = "0xA9B4..0xAAB5";    // 0xAAB4 bare: 0 bytes

// Runs the built brambolt-diff, whose path the build passes in as BRAMBOLT_DIFF_EXE, and returns
// its exit status with its captured standard output and error.
ProcessResult run_diff(std::vector<std::string> args) {
  return test_support::run_program(BRAMBOLT_DIFF_EXE, std::move(args));
}

// Writes `contents` byte for byte, adding no newline, and removes the path first so that a new
// regular file is created. ASSERT_NE returns from this helper only, not from the calling test.
void write(const fs::path& path, const std::string& contents) {
  fs::remove(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
}

// Splits at each line feed, keeps no empty piece after a final one, and keeps a last line that
// lacks one. "a\nb\n" and "a\nb" both give {"a", "b"}, while "a\n\n" gives {"a", ""}. When find
// returns npos, substr takes the rest.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    begin = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Every line, the last included, ends with a line feed, so joining the split lines of a file that
// ends with one gives the file back.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A six-decimal float text moved by `delta`.
std::string nudged(std::string_view text, double delta) {
  // Goes through a double and rounds to six decimals, so nudged("1.000000", 0.5) is "1.500000".
  return fmt::format("{:.6f}", std::stod(std::string(text)) + delta);
}

// `line` with the value of `key` replaced by `value`.
std::string with_value(const std::string& line, size_t key, const std::string& value) {
  // The parsed values are views into `line`, so the distance from line.data() to a value's first
  // character is its offset in the copy. The new text goes in verbatim, so a string value must
  // bring its own quotes, as other_model does.
  auto parsed = bake::parse_placement_line(line);
  EXPECT_TRUE(parsed.has_value()) << line;
  const std::string_view old = parsed->values[key];
  std::string edited = line;
  return edited.replace(static_cast<size_t>(old.data() - line.data()), old.size(), value);
}

// The returned view points into `line`, which must outlive it.
std::string_view value_of(const std::string& line, size_t key) {
  return bake::parse_placement_line(line)->values[key];
}

// Builds the summary line that the text output ends with; the manifest state defaults to "same".
std::string summary(int identical, int within, int different, int only_a, int only_b, int added,
                    int removed, int changed, std::string_view manifest = "same") {
  return fmt::format(
      "manifest {}; landblocks {} identical, {} within tolerance, {} different, {} only in A, {} "
      "only in B; objects {} added, {} removed, {} changed\n",
      manifest, identical, within, different, only_a, only_b, added, removed, changed);
}

// Each test starts with A baked from a four-landblock world; B is either a second bake or a copy
// of A that the test then edits.
class DiffBakes : public test_support::BakeFixture {
 protected:
  // 0xA9B4 gets a house among its trees, and 0xAAB4 gets bare ground so that its scenery file is
  // empty.
  void SetUp() override {
    world.add_landblock(0xA9B4);
    world.add_house(0xA9B4);
    world.add_landblock(0xA9B5);
    world.add_landblock(0xAAB4, Ground::Bare);
    world.add_landblock(0xAAB5);
    ProcessResult baked = bake(kLandblocks);
    ASSERT_EQ(baked.exit_status, 0) << baked.err;
  }

  fs::path a() const { return out_dir(); }
  fs::path b() const { return tmp.path() / "b"; }

  // Bakes B from the same archives and landblocks as A; `extra` adds options such as the mode.
  ProcessResult bake_b(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"--dat-dir", dat_dir().string(), "--landblocks", kLandblocks,
                                  "--out", b().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return test_support::run_brambolt(args);
  }

  // fs::copy without an overwrite option reports an error for a file already in B, so B is removed
  // first. This also clears what an earlier damage case left behind, such as a FIFO or a plain
  // file in place of the directory.
  void copy_a_to_b() const {
    fs::remove_all(b());
    fs::copy(a(), b(), fs::copy_options::recursive);
  }

  ProcessResult diff(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{a().string(), b().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_diff(args);
  }
};

TEST_F(DiffBakes, TheSameBakeHasNoDifferences) {
  ASSERT_EQ(bake_b().exit_status, 0);
  // Compares A with itself and with a fresh bake. Both must match byte for byte, so all four
  // landblocks count as identical, the status is 0 and standard error stays empty.
  for (const fs::path& other : {a(), b()}) {
    ProcessResult run = run_diff({a().string(), other.string()});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, summary(4, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(run.err, "");
  }
  // A tolerance changes nothing when no value differs: no landblock moves from identical to within
  // tolerance.
  ProcessResult json = diff({"--json", "--tolerance", "0.5"});
  EXPECT_EQ(json.exit_status, 0) << json.err;
  EXPECT_EQ(json.out,
            R"({"type":"summary","manifest":"same","landblocks_identical":4,)"
            R"("landblocks_within_tolerance":0,"landblocks_different":0,"landblocks_only_in_a":0,)"
            R"("landblocks_only_in_b":0,"objects_added":0,"objects_removed":0,"objects_changed":0})"
            "\n");
}

TEST_F(DiffBakes, TheModesDifferExactlyWhereTheFilesDo) {
  ASSERT_EQ(bake_b({"--mode", "strict"}).exit_status, 0);
  std::set<std::string> expected;
  const auto files_a = test_support::read_dir_files(a());
  const auto files_b = test_support::read_dir_files(b());
  // The expected names are exactly the scenery files whose bytes differ between the two modes.
  for (const auto& [name, contents] : files_a) {
    if (name.ends_with(".scenery.jsonl") && files_b.at(name) != contents) expected.insert(name);
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size(), 4u);  // the bare landblock is empty in both modes

  ProcessResult run = diff();
  EXPECT_EQ(run.exit_status, 1) << run.err;
  std::vector<std::string> lines = split_lines(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), R"(bake-source.sha256:6: bake-mode: "ace-compat" in A, "strict" in B)");
  std::set<std::string> named;
  for (const std::string& line : lines) {
    if (line.starts_with("0x")) named.insert(line.substr(0, line.find(':')));
  }
  EXPECT_EQ(named, expected);
  // The output holds one manifest line, one line per differing landblock and the summary, and
  // nothing more.
  EXPECT_EQ(lines.size(), expected.size() + 2);
  EXPECT_TRUE(lines.back().starts_with(fmt::format(
      "manifest different; landblocks {} identical, 0 within tolerance, {} different, 0 only in A, "
      "0 only in B;",
      4 - expected.size(), expected.size())))
      << lines.back();

  // Files on one side only, and a manifest on one side only.
  fs::remove(a() / kTrees);
  fs::remove(b() / "0xAAB4.scenery.jsonl");
  fs::remove(a() / "bake-source.sha256");
  // A now lacks the trees file and the manifest, and B lacks the bare landblock's file.
  run = diff();
  EXPECT_EQ(run.exit_status, 1) << run.err;
  lines = split_lines(run.out);
  // A manifest present on one side only still takes the first line.
  EXPECT_EQ(lines.front(), "bake-source.sha256: only in B");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0xA9B4.scenery.jsonl: only in B"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0xAAB4.scenery.jsonl: only in A"), lines.end());
  EXPECT_TRUE(lines.back().starts_with("manifest only in B; ")) << lines.back();
  EXPECT_NE(lines.back().find(" 1 only in A, 1 only in B;"), std::string::npos) << lines.back();
}

TEST_F(DiffBakes, AHandEditedCopyShowsExactlyItsEdits) {
  copy_a_to_b();
  // These are indices into a parsed placement's values; index 11, used below, is source_obj_idx,
  // as the added record's expected JSON shows.
  constexpr size_t kObjId = 0, kX = 1, kY = 2, kZ = 3, kQw = 4;
  const std::vector<std::string> trees = split_lines(read_file(a() / kTrees));
  const std::vector<std::string> open = split_lines(read_file(a() / kOpen));
  const std::vector<std::string> rocks = split_lines(read_file(a() / kRocks));
  // Indices up to 10 are edited below, so the trees file must have more lines than that.
  ASSERT_GT(trees.size(), 12u);
  ASSERT_GT(open.size(), 2u);
  ASSERT_GT(rocks.size(), 2u);

  // Trees: line 3 removed, a z nudged by less than the tolerance, an x by
  // exactly the tolerance, a y by more, an obj_id changed.
  std::vector<std::string> edited = trees;
  // Computed once, because the expected JSON needs the same text that is written into B.
  const std::string moved_y = nudged(value_of(trees[8], kY), 0.5);
  const std::string other_model = R"("0x0200F00D")";
  // With the 0.0001 tolerance used below, the z move of 0.00005 and the x move of exactly 0.0001
  // stay within it, while the y move of 0.5 does not.
  edited[4] = with_value(trees[4], kZ, nudged(value_of(trees[4], kZ), 0.00005));
  edited[6] = with_value(trees[6], kX, nudged(value_of(trees[6], kX), -0.0001));
  edited[8] = with_value(trees[8], kY, moved_y);
  edited[10] = with_value(trees[10], kObjId, other_model);
  // Index 2 is erased only after the edits, so indices 4, 6, 8 and 10 name the original lines; in
  // B each of them moves up by one.
  edited.erase(edited.begin() + 2);
  write(b() / kTrees, join_lines(edited));
  // Open: one quaternion component a millionth off.
  edited = open;
  edited[1] = with_value(open[1], kQw, nudged(value_of(open[1], kQw), 0.000001));
  write(b() / kOpen, join_lines(edited));
  // Rocks: the first two lines swapped and a placement added.
  edited = rocks;
  std::swap(edited[0], edited[1]);
  // A copy of the first rock with a new source_obj_idx has a key that no baked placement has, so
  // it counts as added; the swap above only reorders common placements.
  edited.push_back(with_value(rocks[0], 11, "4000000000"));
  write(b() / kRocks, join_lines(edited));

  // Formats a placement's key, its source cell and object index, as the JSON records spell it.
  auto key_of = [](const std::string& line) {
    const brambolt::Placement p = bake::parse_placement_line(line)->placement;
    return fmt::format(R"("source_cell_x":{},"source_cell_y":{},"source_obj_idx":{})",
                       p.source_cell_x, p.source_cell_y, p.source_obj_idx);
  };
  auto obj_id = [](const std::string& line) { return std::string(value_of(line, kObjId)); };
  ProcessResult run = diff({"--json", "--tolerance", "0.0001"});
  EXPECT_EQ(run.exit_status, 1) << run.err;
  // Expected, in order: the removed tree, the y change, the obj_id change (largest float
  // difference 0, since no float moved), the added rock, the order record and the summary. The
  // tolerance absorbs the z and x edits, the millionth change keeps 0xA9B5 within tolerance, and
  // only 0xAAB4 stays identical.
  EXPECT_EQ(
      run.out,
      fmt::format(R"({{"type":"removed","landblock":"0xA9B4",{},"obj_id":{}}})"
                  "\n"
                  R"({{"type":"changed","landblock":"0xA9B4",{},"values":{{"y":[{},{}]}},)"
                  R"("largest_float_difference":0.500000}})"
                  "\n"
                  R"({{"type":"changed","landblock":"0xA9B4",{},"values":{{"obj_id":[{},{}]}},)"
                  R"("largest_float_difference":0.000000}})"
                  "\n"
                  R"({{"type":"added","landblock":"0xAAB5","source_cell_x":{},"source_cell_y":{},)"
                  R"("source_obj_idx":4000000000,"obj_id":{}}})"
                  "\n"
                  R"({{"type":"order","landblock":"0xAAB5"}})"
                  "\n"
                  R"({{"type":"summary","manifest":"same","landblocks_identical":1,)"
                  R"("landblocks_within_tolerance":1,"landblocks_different":2,)"
                  R"("landblocks_only_in_a":0,"landblocks_only_in_b":0,"objects_added":1,)"
                  R"("objects_removed":1,"objects_changed":2}})"
                  "\n",
                  key_of(trees[2]), obj_id(trees[2]), key_of(trees[8]),
                  value_of(trees[8], kY), moved_y, key_of(trees[10]), obj_id(trees[10]),
                  other_model, bake::parse_placement_line(rocks[0])->placement.source_cell_x,
                  bake::parse_placement_line(rocks[0])->placement.source_cell_y,
                  obj_id(rocks[0])));

  // Without a tolerance every float that differs counts.
  run = diff();
  EXPECT_EQ(run.exit_status, 1) << run.err;
  // Without a tolerance, 0xA9B5 counts as different and the z and x edits join y and obj_id for
  // four changed trees; the 0.5 y move is still the largest difference.
  EXPECT_EQ(run.out,
            "0xA9B4.scenery.jsonl: 0 added, 1 removed, 4 changed (obj_id, x, y, z; largest float "
            "difference 0.500000)\n"
            "0xA9B5.scenery.jsonl: 0 added, 0 removed, 1 changed (qw; largest float difference "
            "0.000001)\n"
            "0xAAB5.scenery.jsonl: 1 added, 0 removed, 0 changed, order differs\n" +
                summary(1, 0, 3, 0, 0, 1, 1, 5));
}

TEST_F(DiffBakes, MalformedInputFailsNamingFileAndLine) {
  // Each case damages a fresh copy of A in B and gives the error text expected after B's path.
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string what;  // in standard error, after the path of B
  };
  const std::string trees = read_file(a() / kTrees);
  const std::vector<std::string> lines = split_lines(trees);
  const std::string manifest = read_file(a() / "bake-source.sha256");
  const Case cases[] = {
      {"NaN by hand",
       [&] {
         std::vector<std::string> edited = lines;
         edited[1] = with_value(lines[1], 1, "NaN");
         write(b() / kTrees, join_lines(edited));
       },
       std::string("/") + kTrees + R"(:2: "x" must be a number with six decimals, found "NaN")"},
      {"cut inside line 3",
       [&] { write(b() / kTrees, lines[0] + "\n" + lines[1] + "\n" + lines[2].substr(0, 40)); },
       std::string("/") + kTrees + ":3: line does not end with a line feed"},
      {"a placement twice",
       [&] {
         std::vector<std::string> edited = lines;
         edited[1] = with_value(lines[0], 1, "1.000000");
         write(b() / kTrees, join_lines(edited));
       },
       std::string("/") + kTrees + ":2: placement source_cell_x"},
      {"blank line appended",
       [&] { write(b() / kTrees, trees + "\n"); },
       fmt::format("/{}:{}: empty line", kTrees, lines.size() + 1)},
      {"Region line broken",
       [&] {
         std::string edited = manifest;
         // Turns the region DID's "0x" prefix into "0X", which the manifest check refuses on the
         // fifth line.
         write(b() / "bake-source.sha256", edited.replace(edited.find("0x13000000"), 2, "0X"));
       },
       R"(/bake-source.sha256:5: "region-did" must be "0x" and eight upper-case hex digits)"},
      {"manifest line missing",
       [&] {
         std::string edited = manifest;
         // Cuts the manifest just before its bake-mode line, leaving five of the seven lines
         // expected.
         write(b() / "bake-source.sha256", edited.substr(0, edited.find("bake-mode")));
       },
       "/bake-source.sha256: expected 7 lines, found 5"},
      {"placement file that is a directory",
       [&] {
         fs::remove(b() / kTrees);
         fs::create_directory(b() / kTrees);
       },
       std::string("/") + kTrees + ": not a regular file"},
      {"placement file that is a FIFO",
       [&] {
         fs::remove(b() / kTrees);
         ASSERT_EQ(::mkfifo((b() / kTrees).c_str(), 0600), 0);
       },
       std::string("/") + kTrees + ": not a regular file"},
      {"manifest that is a FIFO",
       [&] {
         fs::remove(b() / "bake-source.sha256");
         ASSERT_EQ(::mkfifo((b() / "bake-source.sha256").c_str(), 0600), 0);
       },
       "/bake-source.sha256: not a regular file"},
      {"B a file, not a directory",
       [&] {
         fs::remove_all(b());
         // B exists but is an empty regular file, so only ": not a directory" follows B's path.
         write(b(), "");
       },
       ": not a directory"},
  };
  // SCOPED_TRACE names the case in any failure, and B is rebuilt before each damage so that
  // earlier cases leave nothing behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_a_to_b();
    c.damage();
    ProcessResult run = diff();
    EXPECT_EQ(run.exit_status, 2) << run.out << run.err;
    // The expected text may appear anywhere in standard error, after the "Error: " prefix and B's
    // full path.
    EXPECT_NE(run.err.find("Error: " + b().string() + c.what), std::string::npos) << run.err;
  }
}

TEST(DiffCommandLine, UsageErrorsExitWithTwo) {
  // The cases cover too few or too many operands, a tolerance that is negative, in exponent form,
  // not a number or missing its value, and an unknown option. Each must exit with 2 and print
  // nothing to standard output.
  const std::vector<std::string> cases[] = {
      {},
      {"a"},
      {"a", "b", "c"},
      {"a", "b", "--tolerance", "-1"},
      {"a", "b", "--tolerance", "1e-6"},
      {"a", "b", "--tolerance=abc"},
      {"a", "b", "--tolerance"},
      {"a", "b", "--verbose"},
  };
  for (const auto& args : cases) {
    ProcessResult run = run_diff(args);
    EXPECT_EQ(run.exit_status, 2) << fmt::format("{}", fmt::join(args, " ")) << "\n" << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  // --help and --version are not errors: both exit 0 with their text on standard output.
  ProcessResult help = run_diff({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--tolerance"), std::string::npos);
  ProcessResult version = run_diff({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, fmt::format("brambolt-diff {}\n", bake::kVersion));
}

}  // namespace
}  // namespace torvanel::diff
