// Explains landblocks of the small test world and checks the explanation
// against what the real bake writes for the same archives.
#include "explain.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "report.hpp"
#include "torvanel/bake/landblock_spec.hpp"
#include "torvanel/bake/placement_line.hpp"
#include "torvanel/bake/version.hpp"
#include "torvanel/test_support/bake_fixture.hpp"
#include "torvanel/test_support/brambolt.hpp"
#include "torvanel/test_support/process.hpp"
#include "torvanel/test_support/world.hpp"

namespace torvanel::explain {
namespace {

namespace fs = std::filesystem;
using brambolt::BakeMode;
using brambolt::Fate;
using test_support::ProcessResult;

// This is the only landblock that SetUp writes. It is passed as "0xA9B4" to the bake and as
// "0xa9b4" to brambolt-explain.
constexpr uint16_t kLb = 0xA9B4;

// getline means a final line feed adds no empty last element. A text without any line feed still
// gives its one line, and an empty text gives none.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of `key` in one printed candidate: `"key":value` in a JSON line
// (quotes dropped), `key=value` in a text line; empty when absent.
std::string field(std::string_view line, std::string_view key, bool json) {
  // The JSON tag includes the opening quote and the text tag a leading space, so "x" does not
  // match inside "max_x" and "slope" does not match inside "min_slope". Only the first match
  // counts.
  const std::string tag = json ? fmt::format(R"("{}":)", key) : fmt::format(" {}=", key);
  const size_t at = line.find(tag);
  if (at == std::string_view::npos) return {};
  std::string_view value = line.substr(at + tag.size());
  // The value ends at the first ',' or '}' in JSON, or at the first space in text. For example,
  // `"x":50.500000,"y"` gives "50.500000".
  value = value.substr(0, value.find_first_of(json ? ",}" : " "));
  // This drops the first and last characters of a quoted value, so `"0x0100020C"` becomes
  // 0x0100020C.
  if (json && value.starts_with('"')) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// The placement line that a printed Placed candidate stands for, built from
// its printed texts alone: equal to the bake's line only if every value
// prints as the bake prints it.
std::string line_from_json(const std::string& c) {
  auto f = [&](std::string_view key) { return field(c, key, true); };
  // qx and qy are printed as fixed zeros, matching the zeros given to append_placement_line in the
  // first test. The source_* values are the candidate's cell_x, cell_y and obj_idx.
  return fmt::format(
      R"({{"obj_id":"{}","x":{},"y":{},"z":{},"qw":{},"qx":0.000000,"qy":0.000000,"qz":{},)"
      R"("scale":{},"source_cell_x":{},"source_cell_y":{},"source_obj_idx":{}}})",
      f("obj_id"), f("x"), f("y"), f("z"), f("qw"), f("qz"), f("scale"), f("cell_x"), f("cell_y"),
      f("obj_idx"));
}

// dat_dir(), out_dir(), bake(), args() and tmp come from BakeFixture.
class Explain : public test_support::BakeFixture {
 protected:
  void SetUp() override {
    // The house makes some candidates fall under a building. The first test counts on at least one
    // of them.
    world.add_landblock(kLb);
    world.add_house(kLb);
    // The archives are written before any test body runs, because each test reads them, either
    // through the explain program or through the bake.
    world.write(dat_dir());
  }

  // The JSON Lines file the real bake writes for kLb in `mode`.
  std::vector<std::string> baked_lines(BakeMode mode) const {
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions that
    // return void. The file is read even after a failed bake.
    ProcessResult r = bake("0xA9B4", {"--mode", std::string(brambolt::bake_mode_name(mode))});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The bake names its output "0x", four upper-case digits and ".scenery.jsonl".
    return lines_of(test_support::read_file(out_dir() / "0xA9B4.scenery.jsonl"));
  }

  ProcessResult run(std::vector<std::string> args) const {
    return test_support::run_program(BRAMBOLT_EXPLAIN_EXE, std::move(args));
  }

  ProcessResult explain(BakeMode mode, std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"--dat-dir",   dat_dir().string(),
                                  "--landblock", "0xa9b4",
                                  "--mode",      std::string(brambolt::bake_mode_name(mode))};
    // Extra arguments such as "--json" go after the fixed ones.
    args.insert(args.end(), extra.begin(), extra.end());
    return run(std::move(args));
  }
};

TEST_F(Explain, PlacedCandidatesAreTheBakesLinesInBothPrints) {
  // Both modes are checked, because the same candidate can meet a different fate in each.
  for (BakeMode mode : {BakeMode::AceCompat, BakeMode::Strict}) {
    SCOPED_TRACE(brambolt::bake_mode_name(mode));
    const std::vector<std::string> baked = baked_lines(mode);
    // More than ten lines keep the comparisons below from passing trivially on an empty bake.
    ASSERT_GT(baked.size(), 10u);

    // In memory: the Placed candidates are the bake's placements.
    auto explained = explain_landblock(dat_dir(), test_support::kRegionId, kLb, mode);
    ASSERT_TRUE(explained) << explained.error().report();
    std::vector<std::string> placed;
    for (const brambolt::Candidate& c : explained->candidates) {
      if (c.fate != Fate::Placed) continue;
      std::string line;
      // The bake's line format is rebuilt from the in-memory floats, so any difference in value or
      // rounding shows up as a text difference.
      bake::append_placement_line(line, {c.obj_id, c.x, c.y, c.z, c.qw, 0, 0, c.qz, c.scale,
                                         c.cell_x, c.cell_y, c.obj_idx});
      // This drops the line feed that the append leaves at the end, since lines_of strips line
      // feeds from the baked lines.
      line.pop_back();
      placed.push_back(line);
    }
    // Vector equality also demands that the Placed candidates come in the bake's order.
    EXPECT_EQ(placed, baked);
    const FateCounts counts = count_fates(*explained);
    EXPECT_GT(counts[static_cast<size_t>(Fate::Building)], 0u);  // under the house
    EXPECT_GT(counts[static_cast<size_t>(Fate::Road)], 0u);

    // The JSON print: every Placed line carries the bake's texts.
    ProcessResult json = explain(mode, {"--json"});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    // The program's output must equal the in-process print, so running as a process adds and
    // changes nothing.
    EXPECT_EQ(json.out, format_json_lines(*explained));
    std::vector<std::string> from_json;
    for (const std::string& c : lines_of(json.out)) {
      // Only Placed lines are rebuilt; every other fate is skipped.
      if (field(c, "fate", true) == "placed") from_json.push_back(line_from_json(c));
    }
    EXPECT_EQ(from_json, baked);

    // The text print: the same values under a heading per vertex.
    ProcessResult text = explain(mode);
    ASSERT_EQ(text.exit_status, 0) << text.err;
    EXPECT_EQ(text.out, format_text(*explained));
    std::vector<std::string> from_text;
    std::string cell_x, cell_y;
    for (const std::string& line : lines_of(text.out)) {
      if (line.starts_with("vertex (")) {
        // "vertex (" is eight characters long. For "vertex (2, 5) scene ...", ',' is at 9, so
        // cell_x = "2". ", " is at 9 and ')' at 12, so cell_y is one character, "5".
        cell_x = line.substr(8, line.find(',') - 8);
        cell_y = line.substr(line.find(", ") + 2, line.find(')') - line.find(", ") - 2);
      }
      // "  obj {idx} {obj_id} placed x=..."
      if (line.find(" placed ") == std::string::npos) continue;
      std::istringstream words(line);
      std::string obj, idx, id;
      // The first three words are "obj", the object's index and its id. The other values are taken
      // by key.
      words >> obj >> idx >> id;
      auto f = [&](std::string_view key) { return field(line, key, false); };
      from_text.push_back(fmt::format(
          R"({{"obj_id":"{}","x":{},"y":{},"z":{},"qw":{},"qx":0.000000,"qy":0.000000,)"
          R"("qz":{},"scale":{},"source_cell_x":{},"source_cell_y":{},"source_obj_idx":{}}})",
          id, f("x"), f("y"), f("z"), f("qw"), f("qz"), f("scale"), cell_x, cell_y, idx));
    }
    EXPECT_EQ(from_text, baked);
    // The summary line is last and opens with the total candidate count.
    EXPECT_TRUE(lines_of(text.out).back().starts_with(
        fmt::format("summary: {} candidates, no-scene=", explained->candidates.size())));
  }
}

TEST_F(Explain, JsonLinesAreObjectsWithTheKeysOfTheirFate) {
  // Only strict mode is checked here, since the keys depend on the fate and not on the mode.
  ProcessResult r = explain(BakeMode::Strict, {"--json"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GT(lines.size(), 81u);
  std::map<std::string, size_t> fates;
  // The loop stops before the last line, which is the summary and not a candidate.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    ASSERT_TRUE(line.starts_with(R"({"cell_x":)") && line.ends_with('}'));
    const std::string fate = field(line, "fate", true);
    ++fates[fate];
    EXPECT_NE(field(line, "cell_y", true), "");
    // A no-scene line has a reason but no object, so it carries no obj_id.
    if (fate == "no-scene") {
      EXPECT_NE(field(line, "reason", true), "");
      EXPECT_EQ(field(line, "obj_id", true), "");
      continue;
    }
    EXPECT_TRUE(field(line, "scene_id", true).starts_with("0x"));
    EXPECT_EQ(field(line, "obj_id", true).size(), 10u);
    EXPECT_NE(field(line, "obj_idx", true), "");
    // Frequency and skip-flag candidates get no position. Outside and road candidates also lack a
    // slope.
    const bool positioned = fate != "frequency" && fate != "skip-flag";
    EXPECT_EQ(field(line, "x", true) != "", positioned);
    EXPECT_EQ(field(line, "slope", true) != "", positioned && fate != "outside" && fate != "road");
    // z and scale appear for no-model and every later fate. Footprint appears for the same fates
    // except no-model.
    const bool placed = positioned && fate != "outside" && fate != "road" && fate != "slope";
    EXPECT_EQ(field(line, "z", true) != "", placed);
    EXPECT_EQ(field(line, "scale", true) != "", placed);
    EXPECT_EQ(line.find(R"("footprint":{"min_x":)") != std::string::npos,
              placed && fate != "no-model");
    EXPECT_EQ(
        field(line, "blocker_model_id", true) == fmt::format("0x{:08X}", test_support::kHouseId),
        fate == "building");
    // The one house is building 0 in the list, and every building blocker names it.
    EXPECT_EQ(field(line, "blocker_building", true) == "0", fate == "building");
    EXPECT_EQ(field(line, "blocker_obj_id", true) != "", fate == "object");
  }
  EXPECT_GT(fates["placed"], 0u);
  EXPECT_GT(fates["building"], 0u);

  // The last line counts every fate, in engine order.
  const std::string& summary = lines.back();
  EXPECT_TRUE(summary.starts_with(R"({"summary":{"no-scene":)")) << summary;
  // The placed count is followed by two closing braces, so placed is the last key. The building
  // count is followed by a comma, so it is not last.
  EXPECT_NE(summary.find(fmt::format(R"("placed":{}}}}})", fates["placed"])), std::string::npos)
      << summary;
  EXPECT_NE(summary.find(fmt::format(R"("building":{},)", fates["building"])), std::string::npos)
      << summary;

  // Where an interpreter with a JSON parser is installed, every line parses.
  const fs::path python = "/usr/bin/python3";
  // The skip comes after all the checks above, so any failures they recorded still count.
  if (!fs::exists(python)) GTEST_SKIP() << "python3 is not installed";
  // The script checks that each candidate line parses and holds cell_x, cell_y and fate, and that
  // the last line parses and holds summary.
  const fs::path file = tmp.write_file("explain.jsonl", r.out);
  ProcessResult parsed = test_support::run_program(
      python, {"-c",
               "import json, sys\n"
               "lines = open(sys.argv[1]).read().splitlines()\n"
               "for line in lines[:-1]:\n"
               "    o = json.loads(line)\n"
               "    assert {'cell_x', 'cell_y', 'fate'} <= o.keys(), line\n"
               "assert 'summary' in json.loads(lines[-1])\n",
               file.string()});
  EXPECT_EQ(parsed.exit_status, 0) << parsed.err;
}

TEST_F(Explain, MissingTerrainRecordIsAnError) {
  // No --mode is given, and 0xA9B6 was never written, so its terrain record is missing. This must
  // give exit status 1 with the exact message.
  ProcessResult r = run({"--dat-dir", dat_dir().string(), "--landblock", "0xA9B6"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: LB 0xA9B6: CellLandblock 0xA9B6FFFF not in cell.dat\n");
}

TEST_F(Explain, RefusesWhatThePreflightRefuses) {
  // Without this file both programs refuse to run. The explain program's whole report must match
  // the end of the bake's standard error.
  fs::remove(dat_dir() / "client_local_English.dat");
  ProcessResult r = explain(BakeMode::AceCompat);
  ProcessResult bake_run = test_support::run_brambolt(args("0xA9B4"));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_NE(bake_run.exit_status, 0);
  // The bake's report is its last lines, after its log.
  EXPECT_TRUE(bake_run.err.ends_with(r.err)) << r.err << "\n---\n" << bake_run.err;
  EXPECT_TRUE(r.err.starts_with("Error: ")) << r.err;
}

TEST_F(Explain, UsageErrorsExitTwoWithTheBakesMessages) {
  const std::string dat = dat_dir().string();
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole of standard error when set
  };
  auto report = [](const bake::Error& e) { return e.report(); };
  // The first three cases only need some message. The last two must repeat parse_landblock_id's
  // report exactly, for a five-digit id and for a trailing non-hex character.
  const Case cases[] = {
      {{"--dat-dir", dat}, ""},  // no landblock
      {{"--landblock", "0xA9B4"}, ""},
      {{"--dat-dir", dat, "--landblock", "0xA9B4", "--bogus"}, ""},
      {{"--dat-dir", dat, "--landblock", "0x1A9B4"},
       report(bake::parse_landblock_id("0x1A9B4").error())},
      {{"--dat-dir", dat, "--landblock", "A9B4z"},
       report(bake::parse_landblock_id("A9B4z").error())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    ProcessResult r = run(c.args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    } else {
      EXPECT_NE(r.err, "");
    }
  }

  // A bad --mode or --region-did reads as it does from brambolt.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--mode", "fast"},
                                       std::vector<std::string>{"--region-did", "0xZZ"}}) {
    SCOPED_TRACE(bad[0]);
    std::vector<std::string> args{"--dat-dir", dat, "--landblock", "0xA9B4"};
    args.insert(args.end(), bad.begin(), bad.end());
    ProcessResult r = run(args);
    ProcessResult from_bake = bake("0xA9B4", bad);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.err, from_bake.err);
  }
}

TEST_F(Explain, HelpAndVersion) {
  ProcessResult help = run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--json"), std::string::npos);
  ProcessResult version = run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // The version line must carry bake::kVersion, so the explain program and the bake report the
  // same version.
  EXPECT_EQ(version.out, fmt::format("brambolt-explain {}\n", bake::kVersion));
}

}  // namespace
}  // namespace torvanel::explain
