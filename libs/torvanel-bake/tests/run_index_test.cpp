/*
 * Checks RunIndex, which collects landblock ids with SHA-256 hashes and prints them as lines of
 * the hash, two spaces and 0xXXXX.scenery.jsonl. It also checks parse_run_index, which reads that
 * text back into entries tagged with 1-based line numbers, skipping each bad line with a fault
 * while keeping the lines around it. Last it checks write_run_index and remove_run_index on
 * bake-files.sha256, which replace or remove only a regular file and never follow a link.
 */
#include "torvanel/bake/run_index.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "torvanel/bake/manifest.hpp"
#include "torvanel/bake/run_index_parse.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/temp_dir.hpp"

namespace torvanel::bake {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;

const std::string kA(64, 'a');
const std::string kB(64, 'b');
// This hash holds every hex digit, so a digit misread or changed in case would show.
const std::string kC = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(RunIndex, ListsEachLandblockOnceAtItsFirstPlace) {
  RunIndex index;
  EXPECT_EQ(index.text(), "");
  index.add(0xA9B5, kA);
  index.add(0x0012, kB);
  // Adding the same landblock again keeps its first hash and position, so size stays 3.
  index.add(0xA9B5, kC);  // baked again: the same bytes, the first place kept
  // Two landblocks may share a hash; only the landblock id must be unique.
  index.add(0xFFFF, kC);
  EXPECT_EQ(index.size(), 3u);
  const std::string text = index.text();
  EXPECT_EQ(text, kA + "  0xA9B5.scenery.jsonl\n" + kB + "  0x0012.scenery.jsonl\n" + kC +
                      "  0xFFFF.scenery.jsonl\n");

  // Read back, it gives what was recorded.
  ParsedRunIndex parsed = parse_run_index(text);
  EXPECT_TRUE(parsed.faults.empty());
  // Entries are line, landblock and hash, with lines counted from 1.
  EXPECT_EQ(parsed.entries, (std::vector<RunIndexEntry>{
                                {1, 0xA9B5, kA}, {2, 0x0012, kB}, {3, 0xFFFF, kC}}));
  // Empty text is a valid empty index: no entries and no faults, unlike an empty line inside the
  // text.
  EXPECT_TRUE(parse_run_index("").entries.empty());
  EXPECT_TRUE(parse_run_index("").faults.empty());
}

TEST(ParseRunIndex, NamesTheFaultOfEachLine) {
  // The good line is kept without its line feed so each case can add its own.
  const std::string good = kA + "  0xA9B4.scenery.jsonl";
  struct Case {
    std::string line;  // the second line of an index, after a good first one
    std::string what;
    bool taken;  // the line's entry is read all the same
  };
  const Case cases[] = {
      {"", "empty line", false},
      {kA.substr(1) + "  0xA9B5.scenery.jsonl",
       R"(expected a SHA-256 of 64 lower-case hex digits, found "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"...)",
       false},
      {std::string(64, 'A') + "  0xA9B5.scenery.jsonl",
       R"(expected a SHA-256 of 64 lower-case hex digits, found "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"...)",
       false},
      {kA + " *0xA9B5.scenery.jsonl",
       R"(expected two spaces after the SHA-256, found " *0xA9B5.scenery.jsonl")", false},
      {kA + "  0xa9b5.scenery.jsonl",
       R"(expected a placement file name, found "0xa9b5.scenery.jsonl")", false},
      {kA + "  0xA9B5.scenery.jsonl.sha256",
       R"(expected a placement file name, found "0xA9B5.scenery.jsonl.sha256")", false},
      {kA + "  0xA9B5.scenery.jsonl\r",
       R"(expected a placement file name, found "0xA9B5.scenery.jsonl\x0D")", false},
      {kA + "  sub/0xA9B5.scenery.jsonl",
       R"(expected a placement file name, found "sub/0xA9B5.scenery.jsonl")", false},
      {kB + "  0xA9B4.scenery.jsonl", "0xA9B4.scenery.jsonl listed again, first on line 1",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The third line reuses kA's hash, so the parser must not reject a repeated hash.
    ParsedRunIndex parsed = parse_run_index(good + "\n" + c.line + "\n" + good.substr(0, 64) +
                                            "  0xA9B6.scenery.jsonl\n");
    EXPECT_EQ(parsed.faults, (std::vector<RunIndexFault>{{2, c.what}}));
    // The lines around it are read.
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[0], (RunIndexEntry{1, 0xA9B4, kA}));
    EXPECT_EQ(parsed.entries[1], (RunIndexEntry{3, 0xA9B6, kA}));
  }

  // A last line cut short of its line feed is a fault, and read when whole.
  ParsedRunIndex cut = parse_run_index(good + "\n" + kB + "  0xA9B5.scenery.jsonl");
  EXPECT_EQ(cut.faults, (std::vector<RunIndexFault>{{2, "line does not end with a line feed"}}));
  EXPECT_EQ(cut.entries.size(), 2u);
  // When the cut line is also malformed, its one fault joins both reasons, and no entry is read
  // for it.
  cut = parse_run_index(good + "\n" + kB.substr(0, 10));
  ASSERT_EQ(cut.faults.size(), 1u);
  EXPECT_TRUE(cut.faults[0].what.ends_with("; the line does not end with a line feed"))
      << cut.faults[0].what;
  EXPECT_EQ(cut.entries.size(), 1u);
}

// The index is written and removed as the manifest is: a regular file
// replaced or removed, anything else under the name left alone, a link
// never followed.
TEST(RunIndexFile, WrittenAndRemovedOnlyAsARegularFile) {
  TempDir tmp;
  tmp.write_file("bake-files.sha256", std::string(5000, 'x'));
  ASSERT_TRUE(write_run_index(tmp.path(), "index\n").has_value());
  EXPECT_EQ(read_file(tmp.path() / "bake-files.sha256"), "index\n");
  ASSERT_TRUE(remove_run_index(tmp.path()).has_value());
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "bake-files.sha256")));
  // Removing when no file is there succeeds.
  ASSERT_TRUE(remove_run_index(tmp.path()).has_value());  // nothing there: fine

  const fs::path victim = tmp.write_file("victim", "precious");
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  fs::create_symlink(victim, out / "bake-files.sha256");
  auto written = write_run_index(out, "index\n");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().report(), "Error: write " + (out / "bake-files.sha256").string() +
                                          "\n\nCaused by:\n    Too many levels of symbolic links\n");
  // With both links recreated before each pass, neither remover deletes a link under either name,
  // and the victim's text stays as it was.
  for (auto remove : {remove_run_index, remove_manifest}) {
    fs::remove(out / "bake-files.sha256");
    fs::create_symlink(victim, out / "bake-files.sha256");
    fs::remove(out / "bake-source.sha256");
    fs::create_symlink(victim, out / "bake-source.sha256");
    ASSERT_TRUE(remove(out).has_value());
    EXPECT_TRUE(fs::is_symlink(out / "bake-files.sha256"));
    EXPECT_TRUE(fs::is_symlink(out / "bake-source.sha256"));
  }
  EXPECT_EQ(read_file(victim), "precious");

  fs::remove(out / "bake-files.sha256");
  // A directory under the index name is left in place with its contents, and removal still reports
  // success.
  fs::create_directory(out / "bake-files.sha256");
  tmp.write_file("out/bake-files.sha256/kept", "");
  ASSERT_TRUE(remove_run_index(out).has_value());
  EXPECT_TRUE(fs::exists(out / "bake-files.sha256" / "kept"));
}

}  // namespace
}  // namespace torvanel::bake
